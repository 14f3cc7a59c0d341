/*
 * Converts between property-list bytes and the Value tree, with libplist's node tree as the step
 * between for binary input and for both output forms. Reading goes from parse() to the XML reader,
 * or through the limit check, plist_from_memory() and fromNode(); writing goes from toNode() to
 * one of libplist's writers. fromNode() and toNode() recurse once per level of nesting, so the
 * limit check has to come before the library or fromNode() touches a binary list. The caller's
 * `out` is assigned after the last step that can fail.
 */
#include "platform/plist/serialization.h"

#include "platform/plist/nesting.h"
#include "platform/plist/xml_reader.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace platform::plist {
namespace {

// Frees a whole libplist tree through its root, so a Node may hold a root or a detached node, but
// not a child that already belongs to a container.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

void setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Borrows `node` and copies its content, so the caller still owns the tree and may free it
// afterwards. `out` is assigned once the whole subtree has converted; a failure deep inside
// returns false level by level, with the message set where it arose.
bool fromNode(plist_t node, Value& out, std::string* error) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value::boolean(b != 0);
        return true;
    }
    case PLIST_UINT:
    case PLIST_UID: {
        // The library keeps every integer as 64 bits without telling signed from unsigned; the values
        // this program writes are signed, so read them back as such. A keyed-archive UID keeps its number.
        std::uint64_t u = 0;
        if (plist_get_node_type(node) == PLIST_UID)
            plist_get_uid_val(node, &u);
        else
            plist_get_uint_val(node, &u);
        out = Value::int64(static_cast<std::int64_t>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0.0;
        plist_get_real_val(node, &d);
        out = Value::real64(d);
        return true;
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        out = Value::string(text ? std::string(text, length) : std::string());
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        const auto* first = reinterpret_cast<const unsigned char*>(bytes);
        out = Value::data(bytes ? Data(first, first + length) : Data());
        return true;
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = Value::date(Date{static_cast<double>(sec) + static_cast<double>(usec) / 1e6});
        return true;
    }
    case PLIST_ARRAY: {
        Array items;
        const std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            Value item;
            if (!fromNode(plist_array_get_item(node, i), item, error))
                return false;
            items.push_back(std::move(item));
        }
        out = Value::array(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        Dictionary entries;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool ok = true;
        while (iter && ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null item marks the end of the entries.
            if (!item) {
                std::free(key);
                break;
            }
            Value value;
            // A failure ends the loop through `ok` instead of returning, so that the key and the
            // iterator, both allocated by the library for the caller, are still freed below.
            ok = key && fromNode(item, value, error);
            if (ok)
                entries.insert_or_assign(std::string(key), std::move(value));
            else if (!key)
                setError(error, "dictionary entry without a key");
            std::free(key);
        }
        std::free(iter);
        if (!ok)
            return false;
        out = Value::dictionary(std::move(entries));
        return true;
    }
    default:
        setError(error, "unsupported property-list node");
        return false;
    }
}

// Returns a node that the caller owns, or null on failure.
plist_t toNode(const Value& value, std::string* error) {
    switch (value.type()) {
    case Type::Boolean:
        return plist_new_bool(value.boolValue() ? 1 : 0);
    case Type::Int32:
    case Type::Int64:
        // Negative numbers go in as their two's-complement bits: -1 becomes 0xFFFFFFFFFFFFFFFF,
        // which fromNode() casts back to -1.
        return plist_new_uint(static_cast<std::uint64_t>(value.int64Value()));
    case Type::Float:
    case Type::Double:
        return plist_new_real(value.doubleValue());
    case Type::String:
        return plist_new_string(value.stringValue()->c_str());
    case Type::Data: {
        const Data& bytes = *value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Type::Date: {
        const double seconds = value.dateValue()->seconds;
        // Rounding down keeps the microseconds non-negative before the epoch: -0.25 splits into -1
        // second and 750000 microseconds, which fromNode() adds back to -0.25.
        const double whole = std::floor(seconds);
        // The test is negated so that NaN, which fails both comparisons, is refused too. It must
        // come before the cast to 32 bits, which is undefined for a value out of range.
        if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
              whole <= std::numeric_limits<std::int32_t>::max())) {
            setError(error, "date outside the range a property list can hold");
            return nullptr;
        }
        // Rounding can reach a full second: 1.9999999 leaves 999999.9 microseconds, which rounds
        // to 1000000 and is held at 999999.
        auto usec = static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6));
        return plist_new_date(static_cast<std::int32_t>(whole), usec > 999999 ? 999999 : usec);
    }
    case Type::Array: {
        // Until release() the Node owns the array and the children added so far, so a failing
        // child frees them on return. Appending hands the child over to the array.
        Node array(plist_new_array());
        for (const Value& item : *value.arrayValue()) {
            plist_t child = toNode(item, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    case Type::Dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : *value.dictionaryValue()) {
            plist_t child = toNode(item, error);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child);
        }
        return dict.release();
    }
    }
    setError(error, "unknown value type");
    return nullptr;
}

} // namespace

bool parse(const void* bytes, std::size_t size, Value& out, std::string* error) {
    if (!bytes || size == 0) {
        setError(error, "empty property list");
        return false;
    }
    // The library takes a 32-bit length, so a larger size would be cut by the cast further down.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        setError(error, "property list too large");
        return false;
    }
    // XML is read by our own builder, which counts nesting as it builds. A binary list has no text that
    // could hide structure: its object table is checked exactly before the library reads it.
    if (size < 8 || std::memcmp(bytes, "bplist00", 8) != 0)
        return readXml(static_cast<const char*>(bytes), size, out, error, kMaxNesting, kMaxValues);
    std::string why;
    if (!withinParseLimits(bytes, size, why)) {
        setError(error, "property list refused: " + why);
        return false;
    }
    plist_t raw = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<std::uint32_t>(size), &raw);
    // `raw` stays null when the library rejects the bytes, and that is the sign of failure tested
    // here.
    Node root(raw);
    if (!root) {
        setError(error, "not a well-formed binary property list");
        return false;
    }
    Value value;
    if (!fromNode(root.get(), value, error))
        return false;
    out = std::move(value);
    return true;
}

bool serialize(const Value& value, Format format, std::vector<unsigned char>& out, std::string* error) {
    Node root(toNode(value, error));
    if (!root)
        return false;
    char* text = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &text, &length);
    else
        plist_to_bin(root.get(), &text, &length);
    if (!text) {
        setError(error, "the property-list writer produced nothing");
        return false;
    }
    // The buffer belongs to the library: copy it first, then release it with the function that
    // matches the writer used.
    out.assign(reinterpret_cast<unsigned char*>(text), reinterpret_cast<unsigned char*>(text) + length);
    if (format == Format::Xml)
        plist_to_xml_free(text);
    else
        plist_to_bin_free(text);
    return true;
}

} // namespace platform::plist
