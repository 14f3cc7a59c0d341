#pragma once
// The metadata lines at the head of a level file ("-- key=value", as the game reads them) and what the
// content tests take from them:
//   one_shot=yes      the level is meant to be won by one plain shot, so the shot grid lets any single
//                     shot win it;
//   needs=a,b         the objects (by name) that its winning shot must use: a single shot that still wins
//                     with them taken out of the level went past its idea.
// A level without one_shot is won by more than a plain shot (a second shot, a switch, a timed release):
// no single shot from the grid may win it.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace content_test {

/// The key=value lines of the level's leading comment block.
inline std::map<std::string, std::string> levelMetadata(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line.rfind("--", 0) == 0) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.size() < 3)
            continue;
        out[line.substr(3, eq - 3)] = line.substr(eq + 1);
    }
    return out;
}

inline bool isOneShotLevel(const std::map<std::string, std::string>& metadata) {
    auto it = metadata.find("one_shot");
    return it != metadata.end() && it->second == "yes";
}

/// The names listed by "needs", in order.
inline std::vector<std::string> neededObjects(const std::map<std::string, std::string>& metadata) {
    std::vector<std::string> out;
    auto it = metadata.find("needs");
    if (it == metadata.end())
        return out;
    std::istringstream list(it->second);
    std::string name;
    while (std::getline(list, name, ','))
        if (!name.empty())
            out.push_back(name);
    return out;
}

} // namespace content_test
