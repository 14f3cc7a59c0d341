#pragma once
// A look at a property list's shape before it is parsed. The parser and everything that walks parsed
// values recurse once per level of nesting, and a binary list may point at one object from many places,
// each of which becomes a copy: a hostile file of a few kilobytes could overflow the stack or ask for
// billions of values. These checks run in bounded time and memory without recursion.

#include <cstddef>
#include <string>

namespace platform::plist {

/// The deepest nesting of arrays and dictionaries a parsed property list may have.
inline constexpr std::size_t kMaxNesting = 128;
/// The most values (containers included) a parsed property list may expand to.
inline constexpr std::size_t kMaxValues = 1u << 20;

/// True when the property list in `bytes` stays within both limits, or is not well-formed enough to
/// tell (the parser then refuses it). False with `why` when it would exceed one.
bool withinParseLimits(const void* bytes, std::size_t size, std::string& why,
                       std::size_t maxNesting = kMaxNesting, std::size_t maxValues = kMaxValues);

} // namespace platform::plist
