#include "media/image/image.h"

#include "core/debug.h"
#include "core/file.h"
#include "platform/log.h"

#include <set>

namespace image {

void Image::create(const ImageFormat& format) {
    m_data.clear();
    m_format = format;
    m_data.resize(m_format.getDataSize(), 0);
}

void Image::releaseData() {
    m_data.clear();
    ImageFormat defaults;
    std::copy(std::begin(m_format.m_pvr_header), std::end(m_format.m_pvr_header), defaults.m_pvr_header);
    m_format = defaults;
}

namespace {

/// A file that is there but cannot be used is named once per run, however often it is asked for (a
/// failed texture is remembered, but other users load images by name too).
void reportDamaged(const std::string& path, const char* why) {
    static std::set<std::string> reported;
    if (reported.insert(path).second)
        platform::log(platform::LogLevel::Warning, "Image file %s %s; it is drawn as a missing image",
                      path.c_str(), why);
}

} // namespace

bool Image::load(const std::string& name, bool report) {
    const FileInfo* info = findImageInCache(name);
    if (!info) {
        if (report)
            dbg::print("Image file not found: %s", name.c_str());
        return false;
    }
    // Copied: decoding and the description must not depend on the cache entry staying put.
    const FileInfo entry = *info;
    std::vector<unsigned char> buffer;
    {
        file::File f;
        f.setPath(entry.m_path);
        if (!f.openReadOnly()) {
            reportDamaged(entry.m_path, "cannot be opened as a file");
            return false;
        }
        const std::uint64_t size = f.getSize();
        // The decoders take a 32-bit byte count; no image of the game comes near it.
        if (size == 0 || size > 0x7fffffffu) {
            reportDamaged(entry.m_path, size == 0 ? "is empty" : "is too large");
            return false;
        }
        buffer.assign(std::size_t(size), 0);
        if (!f.read(buffer.data(), int(size))) {
            reportDamaged(entry.m_path, "cannot be read");
            return false;
        }
    }
    bool ok = false;
    const auto n = static_cast<unsigned int>(buffer.size());
    switch (entry.m_file_format) {
    case RAW:
        ok = loadRAW(buffer.data(), n);
        break;
    case PVR:
        ok = loadPVR(buffer.data(), n);
        break;
    case JPG:
        ok = loadJPG(buffer.data(), n);
        break;
    case PNG:
        ok = loadPNG(buffer.data(), n);
        break;
    default:
        return false;
    }
    if (!ok)
        reportDamaged(entry.m_path, "cannot be decoded");
    if (ok && !entry.m_metadata_path.empty())
        loadMetadata(entry.m_metadata_path);
    return ok;
}

} // namespace image
