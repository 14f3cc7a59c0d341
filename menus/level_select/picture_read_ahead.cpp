#include "menus/level_select/picture_read_ahead.h"

#include "shell/kit/asset_provider.h"

PictureReadAhead::PictureReadAhead(AssetProvider& assets)
    : m_assets(assets), m_held(std::make_shared<std::vector<platform::ui::Image::Ptr>>()) {}

void PictureReadAhead::start(const std::vector<std::string>& paths) {
    // The scale is read here: the worker touches nothing the application sets.
    const int scale = platform::ui::Image::preferredScale();
    for (const std::string& path : paths) {
        if (!AssetProvider::isSafeResourcePath(path) || m_assets.imageForKey(path))
            continue;
        auto decoded = std::make_shared<platform::ui::Image::Ptr>();
        auto operation = std::make_shared<platform::ui::BlockOperation>(
            [decoded, file = m_assets.basePath() + path, scale] {
                *decoded = platform::ui::Image::fromFile(file, scale);
            });
        // Runs on the main thread, also after a cancel; a read-ahead gone by then leaves the cache alone.
        operation->setCompletion([decoded, path, held = std::weak_ptr(m_held), &assets = m_assets] {
            auto pictures = held.lock();
            if (!pictures || !*decoded)
                return;
            if (!assets.imageForKey(path))
                assets.setImage(*decoded, path);
            pictures->push_back(assets.imageForKey(path));
        });
        m_queue.addOperation(operation);
    }
}

void PictureReadAhead::release() {
    m_held->clear();
}
