// Server answers and data files as the JSON readers see them: any bytes through the tree builder of
// the online answers (nesting bounded by the builder, comments refused) and the streaming reader.
#include "core/event.h"
#include "core/json.h"
#include "online/net/json_value.h"

#include <cstdint>
#include <string>

namespace {
void ignore(void*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto value = net::JsonValue::parse(text)) {
        (void)value->find("a");
        (void)value->asString();
        for (const auto& element : value->elements())
            (void)element.asInteger();
    }
    (void)json::parse(text, evt::Callback::fromFunction(ignore, nullptr));
    return 0;
}
