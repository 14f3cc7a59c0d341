// String tables and checked formats from arbitrary bytes: a table parses or is refused, and every
// parsed value used as a format either formats or is refused.
#include "platform/checked_format.h"
#include "platform/strings_table.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto table = platform::StringsTable::parse(text);
    const std::vector<platform::FormatArg> args = {7, "room", 2.5};
    if (table) {
        for (const auto& [key, value] : table->entries()) {
            if (table->lookup(key) != value)
                __builtin_trap();
            (void)platform::formatChecked(value, args);
            (void)platform::formatChecked(value, {args[0]});
        }
    }
    (void)platform::formatChecked(text, args);
    return 0;
}
