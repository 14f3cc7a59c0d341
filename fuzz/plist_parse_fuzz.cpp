// Saved files as the stores read them: any bytes through the property-list parser (XML or binary, with
// its nesting and expansion limits), and whatever parses written back and read again.
#include "platform/plist/serialization.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::plist::Value value;
    if (!platform::plist::parse(data, size, value))
        return 0;
    for (platform::plist::Format format : {platform::plist::Format::Xml, platform::plist::Format::Binary}) {
        std::vector<unsigned char> bytes;
        if (!platform::plist::serialize(value, format, bytes))
            continue;
        platform::plist::Value again;
        if (!platform::plist::parse(bytes.data(), bytes.size(), again))
            __builtin_trap();
    }
    return 0;
}
