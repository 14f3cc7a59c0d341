/*
 * Makes a uniquely named directory, builds the paths it hands out from that directory's resolved
 * location, and deletes the whole tree at the end.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/zd-test-XXXXXX";
    // mkdtemp replaces the six X's in the string itself, so pattern holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    m_path = fs::canonical(pattern).string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // With the error_code overload a failed removal is ignored instead of being thrown out of a
    // destructor.
    fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& relative) const {
    return m_path + "/" + relative;
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    const std::string path = file(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDir::mkdir(const std::string& relative) const {
    const std::string path = file(relative);
    fs::create_directories(path);
    return path;
}

} // namespace test
