#pragma once

#include "platform/ui/view.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::ui {

/// Shows the pictures of a movie: one GL texture that each new picture replaces, placed in the
/// bounds by the content mode (aspect fill crops what lies outside) over the background colour.
class MovieView : public View {
public:
    explicit MovieView(const Rect& frame = {0, 0, 480, 320});
    ~MovieView() override;

    /// Shows a picture: opaque RGBA, rows top first (taken over; uploaded at the next draw).
    void setPicture(int width, int height, std::vector<std::uint8_t> rgba);
    /// Shows a picture of `width` × `height` that `fill` writes (opaque RGBA, rows top first) into
    /// the view's one picture buffer, which it gets with `padding` bytes to spare past the last pixel:
    /// a playing movie decodes every picture into the same buffer. False, with the background
    /// shown, when `fill` fails.
    bool fillPicture(int width, int height, std::size_t padding,
                     const std::function<bool(std::uint8_t* rgba, std::size_t bytes)>& fill);
    /// The size the content mode lays the picture out by (the movie's own, in points); until set,
    /// the picture's size in pixels.
    void setNaturalSize(int width, int height);
    /// The size in pixels the picture filled when last drawn, when it lay upright on whole pixels
    /// (0 × 0 otherwise): a picture of this size is drawn pixel for pixel, without filtering.
    int drawnWidth() const { return m_drawnWidth; }
    int drawnHeight() const { return m_drawnHeight; }
    /// The picture showing now was put on screen another way (straight into the window's pixels), not
    /// into the view's buffer: before the view is next drawn, `catchUp` is called to bring the buffer up
    /// to date (with fillPicture), so that a frame drawn as usual never shows an older picture.
    void pictureShownElsewhere(std::function<void()> catchUp);
    /// Whether the picture covers the bounds exactly: no bars, nothing cropped.
    bool pictureFillsBounds() const;
    /// Shows the background only.
    void clearPicture();
    bool hasPicture() const { return m_width > 0; }
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    /// The picture shown now (RGBA, rows top first, perhaps followed by padding); empty when none.
    const std::vector<std::uint8_t>& picture() const { return m_pixels; }

    void drawContent(Compositor& compositor, float alpha) override;
    bool contentHidesBackground() const override;

private:
    void releaseTexture();
    /// Records drawnWidth/drawnHeight for the picture drawn over `dst` now.
    void noteDrawnSize(const Compositor& compositor, const Rect& dst);
    /// Where the picture goes in the bounds, by the content mode.
    Rect pictureRect() const;

    std::vector<std::uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_naturalWidth = 0;
    int m_naturalHeight = 0;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
    int m_filter = 0; ///< the texture's filter now
    std::function<void()> m_catchUp; ///< set while the buffer is behind the picture on screen
    bool m_drawing = false;
    bool m_dirty = false;
    unsigned m_texture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    void* m_textureContext = nullptr;
};

} // namespace platform::ui
