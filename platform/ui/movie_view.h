#pragma once

#include "platform/ui/view.h"

#include <cstdint>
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
    /// Shows a picture held in `rgba`, which gets the buffer of the picture shown before (to decode
    /// the next one into: a playing movie allocates no buffer per picture).
    void exchangePicture(int width, int height, std::vector<std::uint8_t>& rgba);
    /// Shows the background only.
    void clearPicture();
    bool hasPicture() const { return m_width > 0; }
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    /// The picture shown now (RGBA, rows top first); empty when none.
    const std::vector<std::uint8_t>& picture() const { return m_pixels; }

    void drawContent(Compositor& compositor, float alpha) override;
    bool contentHidesBackground() const override;

private:
    void releaseTexture();
    /// Where the picture goes in the bounds, by the content mode.
    Rect pictureRect() const;

    std::vector<std::uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    bool m_dirty = false;
    unsigned m_texture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    void* m_textureContext = nullptr;
};

} // namespace platform::ui
