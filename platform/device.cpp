#include "platform/device.h"

#include "platform/log.h"
#include "platform/paths.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

bool isIdentifier(const std::string& text) {
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string randomIdentifier() {
    std::random_device device;
    std::string id;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; i += 8) {
        unsigned value = device();
        for (int k = 0; k < 8; ++k, value >>= 4)
            id += digits[value & 15u];
    }
    return id;
}

} // namespace

std::string machineName() {
    utsname name{};
    if (::uname(&name) != 0)
        return "";
    return name.machine;
}

int processorCount() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

std::string deviceIdentifier(const std::string& folder) {
    const std::string dir = folder.empty() ? writableDir() : folder;
    const std::string path = dir + "/device-id";
    {
        std::ifstream in(path);
        std::string text;
        if (in && std::getline(in, text) && isIdentifier(text))
            return text;
    }
    std::string id = randomIdentifier();
    // Written beside and renamed, so that a crash never leaves half an identifier.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            log(LogLevel::Warning, "device identifier: cannot write %s", temporary.c_str());
            std::remove(temporary.c_str());
            return id;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        log(LogLevel::Warning, "device identifier: cannot keep it in %s", path.c_str());
        std::remove(temporary.c_str());
    }
    return id;
}

} // namespace platform
