#include "menus/about/ode_license.h"

#include "core/file.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <cstdint>

namespace {
constexpr std::uint64_t kMaxLicenseBytes = 64 * 1024;
}

std::string odeLicenseText() {
    const std::string path = platform::resourceDir() + "/" + kOdeLicensePath;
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
