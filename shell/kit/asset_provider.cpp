/*
 * Loads images from below a base directory and keeps them in a map by key. Paths are checked
 * before a file is opened, successful loads are cached, and images set directly by key share the
 * same map, so a lookup by path can return one. Purging drops whatever only the map still holds,
 * at once or on a later run loop pass.
 */
#include "shell/kit/asset_provider.h"

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/ui/run_loop.h"

#include <memory>
#include <vector>

AssetProvider& AssetProvider::assetProvider() {
    // A function-level static: made once, even if two callers race on first use.
    static AssetProvider provider(platform::resourceDir());
    return provider;
}

std::string AssetProvider::cachePath() {
    return platform::writableDir() + "/images";
}

bool AssetProvider::isSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    // Walks the segments between slashes: "a/../b" fails at its second one, while "a..b" is a
    // single segment and passes.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

AssetProvider::AssetProvider(std::string basePath) : m_basePath(std::move(basePath)) {
    if (m_basePath.empty() || m_basePath.back() != '/')
        m_basePath += '/';
}

AssetProvider::~AssetProvider() {
    // A queued purge captures a plain pointer to this provider, so it must be withdrawn before the
    // object goes.
    platform::ui::RunLoop::main().cancelPerforms(this);
}

AssetProvider::ImagePtr AssetProvider::newUncachedImageAtPath(const std::string& path) const {
    if (!isSafeResourcePath(path)) {
        platform::log(platform::LogLevel::Warning, "assets: refused the path \"%s\"", path.c_str());
        return nullptr;
    }
    ImagePtr image = platform::ui::Image::fromFile(m_basePath + path);
    if (!image)
        platform::log(platform::LogLevel::Warning, "assets: cannot load \"%s\"", path.c_str());
    return image;
}

AssetProvider::ImagePtr AssetProvider::imageAtPath(const std::string& path) {
    if (auto it = m_objects.find(path); it != m_objects.end())
        return it->second;
    ImagePtr image = newUncachedImageAtPath(path);
    // Failures are not cached, so the next request tries the file again.
    if (image)
        m_objects.emplace(path, image);
    return image;
}

void AssetProvider::purgeUnusedAssets() {
    // Keys first, removal after: the cache is not changed while it is walked.
    std::vector<std::string> unused;
    // Bound by reference, so a count of 1 means the map is the sole owner; a copy here would make
    // it 2.
    for (const auto& [key, image] : m_objects)
        if (image.use_count() == 1)
            unused.push_back(key);
    for (const std::string& key : unused)
        m_objects.erase(key);
}

void AssetProvider::purgeUnusedAssetsDeferred() {
    platform::ui::RunLoop::main().performAfter(0, [this] { purgeUnusedAssets(); }, this, "purgeUnusedAssets");
}

void AssetProvider::setImage(ImagePtr image, const std::string& key) {
    if (image)
        m_objects.insert_or_assign(key, std::move(image));
    else
        m_objects.erase(key);
}

AssetProvider::ImagePtr AssetProvider::imageForKey(const std::string& key) const {
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}
