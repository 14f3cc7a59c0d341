#include "app/start_up_read_ahead.h"

#include "platform/font_resolver.h"
#include "platform/text_rasterizer.h"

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
Worker* g_worker = nullptr; // never deleted: the pictures not taken stay until the process ends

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
            (*promises)[i].set_value(Image::fromFile(basePath + paths[i], scale));
        // The main menu's text asks for these faces; the first also sets up the font configuration.
        // Opened here, they wait in the shared faces for the menu, which otherwise opens them while
        // it is built, after the splash's time.
        for (const char* name :
             {"TimesNewRomanPS-BoldMT", platform::systemFontName(false), platform::systemFontName(true)})
            platform::FontFace::fromName(name);
    });
    std::atexit(finish);
}

void finish() {
    if (g_worker != nullptr && g_worker->thread.joinable())
        g_worker->thread.join();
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
