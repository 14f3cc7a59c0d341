/*
 * Upper-cases a level name byte by byte before escaping it, so the escapes themselves are never
 * altered.
 */
#include "menus/game/level_analytics.h"

#include "platform/percent_encoding.h"

#include <cctype>

std::string levelAnalyticsName(const std::string& levelName) {
    std::string upper = levelName;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return platform::percentEncode(upper);
}
