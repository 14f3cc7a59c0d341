#pragma once

#include "platform/plist/value.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::plist {

/// The two file forms of a property list.
enum class Format { Xml, Binary };

/// Parses a property list in XML or binary form (told apart by its first bytes). Integers come back as
/// 64-bit integers and reals as doubles, because the file keeps no narrower kind. libplist keeps every
/// integer as 64 raw bits, so an unsigned value above the signed 64-bit range (never written by this
/// program) reads as a negative number. A list nested deeper than `kMaxNesting` or expanding to more
/// than `kMaxValues` values (platform/plist/nesting.h) is refused before it is parsed. On failure `out`
/// is left untouched and `error` (when given) says why.
bool parse(const void* bytes, std::size_t size, Value& out, std::string* error = nullptr);

/// Writes `value` in the given form. Floats are written as doubles (exactly); a date keeps whole seconds
/// in XML. Fails only for values the file cannot hold (a date outside the years 1933 to 2069).
bool serialize(const Value& value, Format format, std::vector<unsigned char>& out,
               std::string* error = nullptr);

} // namespace platform::plist
