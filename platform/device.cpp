#include "platform/device.h"

#include "platform/hex.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"

#include <random>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxIdentifierFileBytes = 256;

bool isIdentifier(const std::string& text) {
    if (text.size() != 32)
        return false;
    // Lower-case digits only, as randomIdentifier writes them.
    for (char c : text)
        if (hexValue(c) < 0 || hexDigit(unsigned(hexValue(c))) != c)
            return false;
    return true;
}

std::string randomIdentifier() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 32; i += 8) {
        unsigned value = device();
        for (int k = 0; k < 8; ++k, value >>= 4)
            id += hexDigit(value);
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
    std::string text, error;
    // An identifier is one line; anything much longer (or not a file at all) is no identifier of ours.
    if (readFileText(path, text, &error, kMaxIdentifierFileBytes) == ReadStatus::Ok) {
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (isIdentifier(text))
            return text;
    }
    std::string id = randomIdentifier();
    // Kept on a worker so that the launch does not wait for the disk; asked again before it is on disk,
    // the same identifier is read back.
    writeFileAtomicallySoon(path, id + "\n");
    return id;
}

} // namespace platform
