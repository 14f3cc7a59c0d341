// Text images from arbitrary bytes and styles, through both the installed-font and the ".ttf" path.
#include "core/file_mgr.h"
#include "media/image/image.h"
#include "platform/font_resolver.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A ".ttf" resource of the installed serif face under a name fontconfig does not know.
void setUpResource() {
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::ResolvedFont font;
    if (!platform::resolveFontName("TimesNewRomanPS-BoldMT", font))
        return;
    const std::string dir = "/tmp/zd-fuzz-text-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    FILE* in = std::fopen(font.path.c_str(), "rb");
    FILE* out = std::fopen((dir + "/FuzzFont.ttf").c_str(), "wb");
    char buf[65536];
    std::size_t n;
    while (in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        std::fwrite(buf, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
    file::FileMgr::addPath(dir);
}

} // namespace

// fontconfig loses a few hundred bytes in its first initialisation (FcInit alone does); the leak
// checker is told so and keeps watching everything else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpResource();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    image::FontFormat style;
    style.m_font_name = (data[0] & 1) ? "TimesNewRomanPS-BoldMT" : "FuzzFont";
    style.m_font_size = data[1] % 80;
    style.m_outline = data[2] % 6;
    style.m_glyph_offset = (data[3] & 1) ? 10000 : int(std::int8_t(data[3]));
    style.m_fill_color = {1, 1, 1, 1};
    style.m_stroke_color = {0, 0, 0, data[4] / 255.0f};
    style.m_shadow_color = {0, 0, 0, 1};
    style.m_shadow_blur = float(data[5] % 8);
    style.m_shadow_offset = Vector2<int>(std::int8_t(data[6]) % 8, std::int8_t(data[7]) % 8);
    style.m_max_width = (data[0] & 2) ? float(data[4]) : 0.0f;
    std::vector<std::string> lines(1);
    for (std::size_t i = 8; i < size && lines.size() < 12; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(char(data[i]));
    }
    image::Image img;
    img.releaseData();
    if (img.loadText(lines, style) && img.m_data.size() != img.m_format.getDataSize())
        __builtin_trap();
    return 0;
}
