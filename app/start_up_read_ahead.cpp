#include "app/start_up_read_ahead.h"

#include "platform/font_resolver.h"
#include "platform/png_codec.h"
#include "platform/private_file.h"

#include <cstdlib>
#include <future>
#include <map>
#include <thread>

namespace start_up_read_ahead {
namespace {

using platform::ui::Image;

struct Worker {
    std::thread thread;
    std::map<std::string, std::shared_future<Image::Ptr>> pictures; // made before the thread starts
};
Worker* g_worker = nullptr; // never deleted: the thread is joined at exit, before static destructors

/// "dir/name@2x.png" for "dir/name.png".
std::string doubleScalePath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot) + "@2x" + path.substr(dot);
}

Image::Ptr decodePNG(const std::string& file, float scale) {
    std::vector<unsigned char> bytes;
    constexpr std::size_t kMaxPictureBytes = 64u << 20;
    if (platform::readFileContents(file, bytes, nullptr, kMaxPictureBytes) != platform::ReadStatus::Ok)
        return nullptr;
    platform::RasterImage raster;
    if (!platform::decodePNGToRGBA(bytes.data(), bytes.size(), raster))
        return nullptr;
    Image::Ptr image = Image::fromRaster(raster);
    if (!image || scale == 1)
        return image;
    return Image::fromPremultiplied(image->width(), image->height(), image->pixels(), scale);
}

/// As Image::fromFile loads `file` for a window of `scale` pixels per point, or null (the caller then
/// leaves it to Image::fromFile, with its warnings).
Image::Ptr load(const std::string& file, int scale) {
    if (scale >= 2) {
        const std::string sharp = doubleScalePath(file);
        if (!sharp.empty())
            if (Image::Ptr image = decodePNG(sharp, 2))
                return image;
    }
    return decodePNG(file, 1);
}

} // namespace

const std::vector<std::string>& menuArt() {
    static const std::vector<std::string> paths = {"img/UI/menu_bg.png", "img/UI/logo.png",
                                                   "img/UI/gear_thick.png", "img/UI/gear_thin.png",
                                                   "img/UI/menu_pipeoverlay.png"};
    return paths;
}

void start(const std::string& basePath, int scale) {
    if (g_worker != nullptr)
        return;
    g_worker = new Worker;
    std::vector<std::string> paths = {kLaunchPicture};
    paths.insert(paths.end(), menuArt().begin(), menuArt().end());
    auto promises = std::make_shared<std::vector<std::promise<Image::Ptr>>>(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        g_worker->pictures[paths[i]] = (*promises)[i].get_future().share();
    g_worker->thread = std::thread([promises, paths, basePath, scale] {
        for (std::size_t i = 0; i < paths.size(); ++i)
            (*promises)[i].set_value(load(basePath + paths[i], scale));
        // The main menu's text asks for these; the first call also sets up the font configuration.
        platform::ResolvedFont font;
        for (const char* name :
             {"TimesNewRomanPS-BoldMT", platform::systemFontName(false), platform::systemFontName(true)})
            platform::resolveFontName(name, font);
    });
    std::atexit([] {
        if (g_worker->thread.joinable())
            g_worker->thread.join();
    });
}

platform::ui::Image::Ptr take(const std::string& path) {
    if (g_worker == nullptr)
        return nullptr;
    auto it = g_worker->pictures.find(path);
    if (it == g_worker->pictures.end())
        return nullptr;
    Image::Ptr image = it->second.get();
    g_worker->pictures.erase(it);
    return image;
}

} // namespace start_up_read_ahead
