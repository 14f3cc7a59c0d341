#include "menus/about/licenses.h"

#include "core/file.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <cstdint>

namespace {
constexpr std::uint64_t kMaxLicenseBytes = 64 * 1024;
}

std::string licenseText(const char* relativePath) {
    const std::string path = platform::resourceDir() + "/" + relativePath;
    // Checked and read through one open: nothing put in its place by name in between is read (a FIFO,
    // which would hold the screen until something writes to it, or a file of any size).
    file::File f;
    f.setPath(path);
    const std::uint64_t size = f.openReadOnly() ? f.getSize() : kMaxLicenseBytes + 1;
    std::string text(size <= kMaxLicenseBytes ? std::size_t(size) : 0, '\0');
    if (size > kMaxLicenseBytes || !f.read(reinterpret_cast<unsigned char*>(text.data()), int(size))) {
        platform::log(platform::LogLevel::Warning, "About: no licence text at %s", path.c_str());
        return {};
    }
    return text;
}

std::string odeLicenseText() {
    return licenseText(kOdeLicensePath);
}

std::string luaLicenseText() {
    return licenseText(kLuaLicensePath);
}

std::string licensesText() {
    std::string text;
    for (const std::string& one : {odeLicenseText(), luaLicenseText()}) {
        if (one.empty())
            continue;
        // Two blank lines between licences, where their own paragraphs have one.
        if (!text.empty())
            text += text.back() == '\n' ? "\n\n" : "\n\n\n";
        text += one;
    }
    return text;
}
