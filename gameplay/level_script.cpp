#include "gameplay/level_script.h"

#include "core/event.h"

namespace zd2 {

void parseLevelScript(const std::string& text) {
    size_t p = 0;
    for (;;) {
        const size_t lf = text.find('\n', p);
        if (lf == std::string::npos) {
            return;
        }
        size_t end = lf;
        if (end > p && text[end - 1] == '\r') {
            --end;
        }
        std::string line = text.substr(p, end - p);
        if (line.compare(0, 2, "--") != 0) {
            return;
        }
        if (line.find('=') != std::string::npos) {
            // "--=" has no third character to skip: the payload is then empty, never past the line.
            std::string payload = line.size() > 3 ? line.substr(3) : std::string();
            evt::doPublish("onLevelMetadata", payload.data());
        }
        // One past the line's last character; a line feed there is passed as well.
        p = end + 1;
        if (p < text.size() && text[p] == '\n') {
            ++p;
        }
    }
}

} // namespace zd2
