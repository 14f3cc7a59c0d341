#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

/// A picture drawn once stretched over the view, or repeated at its own size from the top-left corner
/// when `tiles` is on (the chains and tracks of the level select).
class TextureView : public platform::ui::View {
public:
    /// Frame (0, 0, image size), clear background, tiles off.
    explicit TextureView(platform::ui::Image::Ptr image);

    const platform::ui::Image::Ptr& image() const { return m_image; }
    bool tiles() const { return m_tiles; }
    /// Takes effect at the next redraw.
    void setTiles(bool tiles) { m_tiles = tiles; }

    void drawContent(platform::ui::Compositor& compositor, float alpha) override;

private:
    platform::ui::Image::Ptr m_image;
    bool m_tiles = false;
};
