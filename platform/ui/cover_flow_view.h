#pragma once
// A cover flow: a row of cover pictures that the player scrolls sideways, with one selected cover in
// the middle, full size and in front, and the others smaller and squeezed towards the sides, each with
// a fading reflection under it. Covers are made only while they are on screen; for a cover without a
// picture the row shows the placeholder and asks its data source for the picture, which is delivered
// later through `setImage`. A release settles on the nearest cover; a tap on another cover scrolls to
// it. The delegate hears every change of the selected cover.

#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

class CoverFlowView;

/// Where the row's pictures come from. The owner fills it with a call that holds the owner weakly.
struct CoverFlowViewDataSource {
    /// The row needs the picture of `index` (a cover came on screen without one); answer later with
    /// `CoverFlowView::setImage`. May be asked again for an index that has no picture yet.
    std::function<void(CoverFlowView& coverFlow, int index)> requestCover;
};

/// Hears the row's selection; filled like the data source.
struct CoverFlowViewDelegate {
    std::function<void(CoverFlowView& coverFlow, int index)> selectionChanged;
};

/// One cover on screen: its picture, its index and the reflection under it.
class CoverFlowCover : public ImageView {
public:
    CoverFlowCover(int number, Size size, float verticalRestingPosition);
    int number() const { return m_number; }
    /// Points from the row's vertical middle to the cover's centre when it rests in the row.
    float verticalRestingPosition() const { return m_restingY; }
    /// Sets the picture and its reflection.
    void setCoverImage(Image::Ptr image);
    std::shared_ptr<ImageView> reflection() const { return m_reflection; }

    /// The picture's mirror image, fading out downwards over `height` points; null without a picture.
    static Image::Ptr reflectionOf(const Image& image, Size coverSize, float height);

private:
    int m_number;
    float m_restingY;
    std::shared_ptr<ImageView> m_reflection;
};

class CoverFlowView : public View {
public:
    static constexpr Size kDefaultCoverSize{160, 160};
    static constexpr float kDefaultSpacing = 100;      ///< points between cover centres in the scroll
    static constexpr float kSideScale = 0.66f;         ///< size of the covers beside the selected one
    static constexpr float kSideSqueeze = 0.86f;       ///< further horizontal squeeze of side covers
    static constexpr float kSideShift = 32;            ///< points side covers move away from the middle
    static constexpr float kRestingPosition = -26;     ///< points above the middle the covers rest
    static constexpr float kReflectionHeight = 44;     ///< points of reflection under a cover

    explicit CoverFlowView(const Rect& frame);
    ~CoverFlowView() override;

    void setDataSource(CoverFlowViewDataSource dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(CoverFlowViewDelegate delegate) { m_delegate = std::move(delegate); }
    /// The picture of covers whose picture has not come.
    void setDefaultImage(Image::Ptr image);
    Image::Ptr defaultImage() const { return m_defaultImage; }
    void setNumberOfCovers(int count);
    int numberOfCovers() const { return m_count; }
    /// Selects a cover (clamped to the covers; -1 when there are none) without moving the row; tells
    /// the delegate when the selection changed.
    void setSelectedCover(int index);
    int selectedCover() const { return m_selected; }
    /// Scrolls the row so that the selected cover is in the middle.
    void centerOnSelectedCover(bool animated);
    /// Delivers the picture of `index` (kept for when the cover comes on screen again).
    void setImage(Image::Ptr image, int index);
    Image::Ptr imageAt(int index) const;

    /// The selected cover's view; null when it is not on screen.
    std::shared_ptr<CoverFlowCover> selectedCoverView() const;
    /// The covers on screen, in index order.
    std::vector<std::shared_ptr<CoverFlowCover>> onscreenCovers() const;
    /// The on-screen cover that `view` is (or lies in); null when none.
    std::shared_ptr<CoverFlowCover> findCoverOnscreen(const View* view) const;
    /// The on-screen cover at a point of the row (front-most first); null when none.
    std::shared_ptr<CoverFlowCover> coverAtPoint(Point point) const;
    ScrollView& scrollView() const { return *m_scrollView; }
    /// Whether the touch sequence that just ended was a single tap (no drag).
    bool wasSingleTap() const { return m_singleTap; }
    Size coverSize() const { return m_coverSize; }
    float spacing() const { return m_spacing; }

    /// The row's own end of a touch: a single tap on a cover selects it and scrolls it to the middle.
    /// Subclasses override it to handle taps their way and call it for the rest.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    class Scroller;
    class ScrollHandler;
    friend class Scroller;
    friend class ScrollHandler;

    /// Makes the covers that came on screen, drops those that left, places every one by its distance
    /// from the middle and follows the selection.
    void layoutCovers();
    void scrolled();
    void settle();
    void tapEnded(const TouchSet& touches, const Event& event);
    float offsetOf(int index) const { return float(index) * m_spacing; }

    CoverFlowViewDataSource m_dataSource;
    CoverFlowViewDelegate m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<ScrollHandler> m_handler;
    Image::Ptr m_defaultImage;
    std::map<int, Image::Ptr> m_images;
    std::map<int, std::shared_ptr<CoverFlowCover>> m_covers;
    Size m_coverSize = kDefaultCoverSize;
    float m_spacing = kDefaultSpacing;
    int m_count = 0;
    int m_selected = -1;
    bool m_singleTap = false;
    bool m_layingOut = false;
    bool m_centering = false; ///< scrolling to the selected cover: the selection does not follow
};

} // namespace platform::ui
