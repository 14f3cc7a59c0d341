#pragma once
// The shared cache of the pictures the screens draw with.

#include "platform/ui/image.h"

#include <map>
#include <string>
#include <string_view>

/// One cache of UI pictures keyed by their path inside the game's resource folder
/// ("img/UI/menu_bg.png"). Pictures shared between screens are decoded once and kept while any screen
/// shows them; the purge drops those that only the cache still holds. Main thread only.
class AssetProvider {
public:
    using ImagePtr = platform::ui::Image::Ptr;

    /// The process-wide provider over the resource folder, made on first use.
    static AssetProvider& assetProvider();
    /// The folder "images" in the writable folder (the documents directory).
    static std::string cachePath();
    /// Whether `path` may name a resource: relative and without "..", so that a name read from a data
    /// file cannot reach outside the resource folder.
    static bool isSafeResourcePath(std::string_view path);

    /// A provider over `basePath` (a folder; tests use their own).
    explicit AssetProvider(std::string basePath);
    /// Cancels a deferred purge that has not run yet.
    ~AssetProvider();
    AssetProvider(const AssetProvider&) = delete;
    AssetProvider& operator=(const AssetProvider&) = delete;

    /// The folder the paths are relative to, with a trailing '/'.
    const std::string& basePath() const { return m_basePath; }

    /// The cached picture for the path, loading and caching it on a miss. Null, and nothing cached,
    /// when the file cannot be loaded or the path is not safe; a later call tries again.
    ImagePtr imageAtPath(const std::string& path);
    /// A picture loaded from the path that is not cached (large one-off pictures); null as above.
    ImagePtr newUncachedImageAtPath(const std::string& path) const;
    /// Drops every cached picture that nothing but the cache holds.
    void purgeUnusedAssets();
    /// `purgeUnusedAssets` on the next pass of the main run loop, once the screen that asks has
    /// released its views.
    void purgeUnusedAssetsDeferred();

    /// Stores or fetches a picture under any key, without loading.
    void setImage(ImagePtr image, const std::string& key);
    ImagePtr imageForKey(const std::string& key) const;

    std::size_t cachedCount() const { return m_objects.size(); }

private:
    std::string m_basePath;                   ///< the resource folder followed by "/"
    std::map<std::string, ImagePtr> m_objects; ///< the cache holds one reference to each picture
};
