/*
 * Draws one image over the whole bounds of a view, stretched or tiled as the flag stands at the
 * time of drawing.
 */
#include "shell/kit/texture_view.h"

#include "platform/ui/compositor.h"

namespace ui = platform::ui;

// The base is initialised first, so the image's size is read before the pointer is moved into
// m_image; a null image gives a default frame.
TextureView::TextureView(ui::Image::Ptr image)
    : View(image ? ui::Rect(0, 0, float(image->width()), float(image->height())) : ui::Rect()),
      m_image(std::move(image)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void TextureView::drawContent(ui::Compositor& compositor, float alpha) {
    if (!m_image)
        return;
    ui::Rect area(0, 0, bounds().width(), bounds().height());
    if (m_tiles)
        compositor.drawTiledImage(*m_image, area, alpha);
    else
        compositor.drawImage(*m_image, area, alpha);
}
