#pragma once
// Reads an XML property list into a Value. The tree is built without recursion, one element at a time,
// and the builder itself refuses a list nested deeper than `maxNesting` or holding more than `maxValues`
// values: no comment, processing instruction or section can hide nesting from the count, because the
// count is kept by what actually builds the tree.

#include "platform/plist/value.h"

#include <cstddef>
#include <string>

namespace platform::plist {

/// True with `out` set when `bytes` hold a well-formed XML property list within the limits; false with
/// `error` saying why otherwise. Comments, processing instructions and a document type are skipped;
/// text is decoded from the five named entities, character references and CDATA sections.
bool readXml(const char* bytes, std::size_t size, Value& out, std::string* error, std::size_t maxNesting,
             std::size_t maxValues);

} // namespace platform::plist
