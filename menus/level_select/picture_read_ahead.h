#pragma once
// Pictures a screen shows only once its list scrolls to them, decoded on a worker while the screen is
// up, so that the flick bringing them into view does not stop to decode them on the main thread.

#include "platform/ui/image.h"
#include "platform/ui/operation_queue.h"

#include <memory>
#include <string>
#include <vector>

class AssetProvider;

class PictureReadAhead {
public:
    /// Reads into `assets`, which must outlive this.
    explicit PictureReadAhead(AssetProvider& assets);

    /// Decodes on a worker each of `paths` (inside the resource folder) that the cache does not hold
    /// yet, as `AssetProvider::imageAtPath` loads it for the current scale. On the main thread each
    /// picture then goes into the cache unless the cache got one for its path in the meantime, and is
    /// held here until `release`, so that a purge of unused pictures does not undo the work.
    void start(const std::vector<std::string>& paths);
    /// Lets go of the pictures held: the cache may drop them when it is purged.
    void release();
    /// Blocks until the worker has decoded what it was given (the pictures land on the next pass).
    void waitUntilDecoded() { m_queue.waitUntilAllOperationsAreFinished(); }

private:
    AssetProvider& m_assets;
    std::shared_ptr<std::vector<platform::ui::Image::Ptr>> m_held;
    platform::ui::OperationQueue m_queue{1}; ///< last: its workers stop before the rest goes
};
