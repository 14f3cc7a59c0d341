#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

namespace platform::ui {

class Timer;

/// Shows an image (or its highlighted variant), or cycles through a sequence of frames. Takes no
/// touches unless told to.
class ImageView : public View {
public:
    explicit ImageView(Image::Ptr image = nullptr);
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    Image::Ptr image() const { return m_image; }
    /// Sets the image; the view's size is not changed (use sizeToFit).
    void setImage(Image::Ptr image);
    Image::Ptr highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(Image::Ptr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    /// Frame-sequence animation: the frames shown in turn over `duration` seconds, `repeatCount`
    /// times (0 forever).
    void setAnimationImages(std::vector<Image::Ptr> images) { m_frames = std::move(images); }
    void setAnimationDuration(double seconds) { m_frameDuration = seconds; }
    void setAnimationRepeatCount(int count) { m_repeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    Size sizeThatFits(Size) const override;
    void drawContent(Compositor& compositor, float alpha) override;
    float contentReach() const override;
    Rect opaqueContentArea() const override;

private:
    Image::Ptr shownImage() const;

    /// Where `image` is drawn in the bounds `b`, as the content mode places it.
    Rect contentRect(const Image& image, const Rect& b) const;
    Image::Ptr m_image, m_highlightedImage;
    bool m_highlighted = false;
    std::vector<Image::Ptr> m_frames;
    double m_frameDuration = 0;
    int m_repeatCount = 0;
    bool m_animating = false;
    double m_animationStart = 0;
    int m_ticker = 0;
    const Image* m_lastShown = nullptr; ///< the frame the ticker last announced
};

} // namespace platform::ui
