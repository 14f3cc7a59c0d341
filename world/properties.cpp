/*
 * Carries out property access from Lua for level objects: looking a name up, then reading, writing
 * or defaulting the field behind it. A call turns its arguments into an object and a name, lookup
 * follows the object's chain of property tables to a binding, and the binding's function pointers
 * do the typed work at a byte offset in the object. Setting ends with the binding's on-set hook,
 * once the field holds its new value. Long text is cut or refused on the way in, and text is
 * quoted on the way out so that Lua reads back the same bytes.
 */
#include "world/properties.h"

#include "core/debug.h"
#include "core/lua/state.h"
#include "core/strings.h"
#include "platform/text_limit.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace zd2 {

namespace {

// Stands for an unknown name. Lookups can therefore return a reference in every case, and callers
// test the one function pointer they need.
const PropertyBinding g_empty_binding;

// The longest text a property of a level object keeps, far beyond any name or update function a level
// ships: a level setting megabytes on hundreds of objects makes them hold, and copy, kilobytes.
constexpr std::size_t kMaxPropertyTextBytes = 2 * platform::kMaxTextBytes;

/// The object argument of the property functions, through the Object* reader (which refuses dead
/// objects).
Object* objectArg(lua_State* state) {
    auto in = lbl::Marshal<Object*>::pfnIn;
    if (!in)
        lbl::NoHook(state, "Object*");
    return in(state, 1);
}

std::string nameArg(lua_State* state, int index) {
    auto in = lbl::Marshal<std::string>::pfnIn;
    if (!in)
        lbl::NoHook(state, "std::string");
    return in(state, index);
}

const PropertyBinding& lookup(const Object* object, const std::string& name) {
    const PropertyTable* table = object->getPropertyTable();
    return table ? table->getBinding(name) : g_empty_binding;
}

/// Whether the text survives between the quotes of a short string unchanged: Lua reads backslashes
/// as escapes and refuses line breaks there.
bool plainForShortString(const std::string& text) {
    // The bytes must be unsigned: as signed chars, the UTF-8 bytes from 0x80 up would be negative
    // and pass for control characters.
    for (unsigned char c : text) {
        if (c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

/// Whether [[text]] reads back as the text: no "]]" inside, no trailing ']' (it would join the
/// closing bracket), no leading line break (Lua drops it) and no carriage return (Lua rewrites it).
bool plainForLongBrackets(const std::string& text) {
    if (text.find("]]") != std::string::npos || text.find('\r') != std::string::npos)
        return false;
    if (!text.empty() && (text.back() == ']' || text.front() == '\n'))
        return false;
    return true;
}

std::string escapedString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char code[8];
                // The escape has three digits in every case, because Lua reads up to three: byte 1
                // followed by the character 2 becomes \0012, whereas \12 would read back as a line
                // feed.
                std::snprintf(code, sizeof code, "\\%03u", static_cast<unsigned>(c));
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

} // namespace

namespace {

/// The text as platform::capText keeps it within `limit`; the first text of its kind it changes is logged.
std::string keptText(std::string_view text, std::size_t limit, const char* kind, bool& logged) {
    // The caller owns the logged flag, so property texts and object names each get one log line.
    // Once the flag is set, the comparison with the original text is skipped too.
    std::string kept = platform::capText(text, limit);
    if (!logged && kept != text) {
        dbg::print("%s are kept as at most %zu bytes of UTF-8; one of %zu bytes is kept as %zu\n", kind,
                   limit, text.size(), kept.size());
        logged = true;
    }
    return kept;
}

} // namespace

std::string boundedPropertyText(std::string_view text) {
    static bool logged = false;
    return keptText(text, kMaxPropertyTextBytes, "Property texts", logged);
}

std::string boundedObjectName(std::string_view text) {
    static bool logged = false;
    return keptText(text, platform::kMaxNameBytes, "Object names", logged);
}

// lua_isstring also accepts numbers, and lua_tolstring then turns the stack value itself into a
// string. The view points into memory that Lua owns, so it must be used or copied while that value
// is still on the stack. The explicit length keeps zero bytes inside the text.
std::string_view propertyTextArg(lua_State* state, int index) {
    if (!lua_isstring(state, index))
        luaL_typerror(state, index, "string");
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string_view(text, length);
}

void doNamePropertySet(lua_State* state, Object* object, size_t location, int index) {
    propertyField<std::string>(object, location) = boundedObjectName(propertyTextArg(state, index));
}

void doCodePropertySet(lua_State* state, Object* object, size_t location, int index) {
    const std::string_view code = propertyTextArg(state, index);
    // Checked before the field is touched, so a refused text leaves the old code in place. The
    // sizes go out as int because Lua's own formatter knows %d but not %zu; the clamp keeps a huge
    // size from wrapping negative.
    if (code.size() > kMaxPropertyTextBytes) {
        luaL_error(state, "code is at most %d bytes; code of %d bytes is refused",
                   static_cast<int>(kMaxPropertyTextBytes),
                   static_cast<int>(std::min<std::size_t>(code.size(), INT_MAX)));
    }
    propertyField<std::string>(object, location) = std::string(code);
}

const PropertyBinding& PropertyTable::getBinding(const std::string& name) const {
    // Goes from the class towards its bases and stops at the first hit, so a class's row hides a
    // base row of the same name.
    for (const PropertyTable* table = this; table; table = table->m_parent) {
        auto it = table->m_bindings.find(name);
        if (it != table->m_bindings.end())
            return it->second;
    }
    return g_empty_binding;
}

void PropertyTable::setFmt(const std::string& name, PropertyFmtFn fmt) {
    auto it = m_bindings.find(name);
    if (it != m_bindings.end())
        it->second.fmt = fmt;
}

// Picks the lightest form that keeps the text. For example, say "hi" goes into single quotes,
// while it's "ok" holds both kinds of quote and becomes [[it's "ok"]]. A text with a line feed
// that ends in ] can't use long brackets and is escaped.
std::string quoteLuaString(const std::string& text) {
    bool lineFeed = text.find('\n') != std::string::npos;
    bool doubleQuote = text.find('"') != std::string::npos;
    bool singleQuote = text.find('\'') != std::string::npos;
    if (lineFeed || (doubleQuote && singleQuote)) {
        if (plainForLongBrackets(text))
            return "[[" + text + "]]";
        return escapedString(text);
    }
    if (!plainForShortString(text))
        return escapedString(text);
    if (!doubleQuote)
        return "\"" + text + "\"";
    return "'" + text + "'";
}

std::string formatPropertyValue(int value) {
    return str::format("%i", value);
}
// Four hexadecimal digits, padded with zeros: 255 gives 0x00FF.
std::string formatPropertyValue(unsigned short value) {
    return str::format("0x%.4X", static_cast<unsigned>(value));
}
// %g keeps six significant digits, so 0.1234567 is printed as 0.123457.
std::string formatPropertyValue(float value) {
    return str::format("%g", static_cast<double>(value));
}
std::string formatPropertyValue(bool value) {
    return value ? "true" : "false";
}
std::string formatPropertyValue(const std::string& value) {
    return quoteLuaString(value);
}
std::string formatPropertyValue(const Vector2<float>& value) {
    return str::format("{x=%g,y=%g}", static_cast<double>(value.x), static_cast<double>(value.y));
}
std::string formatPropertyValue(const Color<float>& value) {
    return str::format("{r=%g,g=%g,b=%g,a=%g}", static_cast<double>(value.r), static_cast<double>(value.g),
                       static_cast<double>(value.b), static_cast<double>(value.a));
}
std::string formatPropertyValue(const lbl::Table&) {
    return "{}";
}

std::string formatDegrees(float radians) {
    float degrees = radians * 180.0f / 3.1415927f;
    return str::format("%g", static_cast<double>(degrees));
}

int getObjectProperty(lua_State* state) {
    Object* object = objectArg(state);
    std::string name = nameArg(state, 2);
    const PropertyBinding& binding = lookup(object, name);
    if (!binding.get) {
        lua_pushnil(state);
        return 1;
    }
    binding.get(state, object, binding.location);
    return 1;
}

int setObjectProperty(lua_State* state) {
    Object* object = objectArg(state);
    std::string name = nameArg(state, 2);
    const PropertyBinding& binding = lookup(object, name);
    if (!binding.set)
        return luaL_error(state, "attempt to set property that does not exist: %s", name.c_str());
    // The setter may leave through a Lua error, for instance on a value of the wrong type; the
    // hook below is then not run.
    binding.set(state, object, binding.location, 3);
    if (binding.onSet)
        binding.onSet(object);
    return 0;
}

int setObjectProperties(lua_State* state) {
    Object* object = objectArg(state);
    luaL_checktype(state, 2, LUA_TTABLE);
    // Walks the rows rather than the Lua table, which fixes the order whatever the script wrote.
    // An error from one setter ends the call, and the values set before it stay.
    for (const PropertyTable* table = object->getPropertyTable(); table; table = table->getParent()) {
        for (const auto& [name, binding] : table->bindings()) {
            if (!binding.set)
                continue;
            lua_pushlstring(state, name.data(), name.size());
            // A raw read, so a metatable on the argument can't supply values. Only nil counts as
            // absent: false is a value and gets set.
            lua_rawget(state, 2);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                continue;
            }
            // The setter gets the absolute index of the value, which still names it if the setter
            // pushes something. The value is popped before the hook runs, so each hook and each
            // round start with the stack as it was.
            binding.set(state, object, binding.location, lua_gettop(state));
            lua_pop(state, 1);
            if (binding.onSet)
                binding.onSet(object);
        }
    }
    return 0;
}

int getObjectPropertyDefault(lua_State* state) {
    Object* object = objectArg(state);
    std::string name = nameArg(state, 2);
    const PropertyBinding& binding = lookup(object, name);
    if (!binding.getDefault) {
        lua_pushnil(state);
        return 1;
    }
    // Takes no object: the object argument served only to find the table, and its current value
    // plays no part.
    binding.getDefault(state, binding.location);
    return 1;
}

} // namespace zd2
