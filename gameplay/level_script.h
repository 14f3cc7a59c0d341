#pragma once
// The metadata header of a level file: the leading run of Lua comment lines. Each header line holding
// "=" is published on "onLevelMetadata" without its first three characters ("-- difficulty=3" gives
// "difficulty=3").

#include <string>

namespace zd2 {

/// Publishes the header lines of the level text. Lines end with LF or CRLF; a last line without a line
/// feed is not part of the header. The payload is valid only during the publication.
void parseLevelScript(const std::string& text);

} // namespace zd2
