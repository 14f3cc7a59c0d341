#include "menus/about/ode_license.h"

#include "platform/log.h"
#include "platform/paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
constexpr std::uintmax_t kMaxLicenseBytes = 64 * 1024;
}

std::string odeLicenseText() {
    const std::filesystem::path path = std::filesystem::path(platform::resourceDir()) / kOdeLicensePath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kMaxLicenseBytes) {
        platform::log(platform::LogLevel::Warning, "About: no licence text at %s", path.string().c_str());
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
