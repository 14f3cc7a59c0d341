// The cover flow: covers made only near the middle, pictures asked for once per cover on screen and
// kept, the selection following the scroll and settling on a cover, taps on side covers, depth order
// and sizes, the reflection, and an empty row.
#include "platform/ui/cover_flow_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

// Alpha is 255 in each pixel, so the premultiplied bytes equal the plain colour. Each call makes a
// new Image, which lets the tests tell pictures apart by pointer.
Image::Ptr solid(std::uint8_t red, int size = 4) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {red, 0, 0, 255});
    return Image::fromPremultiplied(size, size, std::move(pixels));
}

// Logs what the row asks for and reports, in order of arrival. Both closures capture a bare this,
// so the recorder has to be alive whenever the row calls back.
struct Recorder {
    std::vector<int> requests;
    std::vector<int> selections;
    bool answerAtOnce = false;
    CoverFlowViewDataSource dataSource() {
        return {.requestCover = [this](CoverFlowView& row, int index) {
            requests.push_back(index);
            // Answering here calls setImage while the row is still inside its own request, the
            // case of a data source that has its picture ready. The red value index * 20 runs from
            // 0 to 80 for the five covers of the test that uses it.
            if (answerAtOnce)
                row.setImage(solid(std::uint8_t(index * 20)), index);
        }};
    }
    CoverFlowViewDelegate delegate() {
        return {.selectionChanged = [this](CoverFlowView&, int index) { selections.push_back(index); }};
    }
};

class CoverFlowViewTest : public ui_test::UiFixture {
protected:
    // The data source and delegate are set while the row still has no covers, so the first
    // setNumberOfCovers in a test is already recorded.
    void SetUp() override {
        UiFixture::SetUp();
        window->addSubview(row);
        row->setDataSource(recorder->dataSource());
        row->setDelegate(recorder->delegate());
        row->setDefaultImage(placeholder);
    }
    // Moves the finger in equal parts, one per 1/60 s frame, so the scroll view sees a steady
    // speed. For 220 points in 8 steps that is 27.5 points a frame. The finger lifts one frame
    // after the last move.
    void drag(Point from, Point to, int steps = 8) {
        window->touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            step(1.0 / 60);
            window->touchMove(from + (to - from) * (float(i) / steps));
        }
        step(1.0 / 60);
        window->touchUp(to);
    }
    void tap(Point at) {
        window->touchDown(at);
        step(0.05);
        window->touchUp(at);
    }
    // Cover numbers in the order onscreenCovers gives them. The tests compare with rising lists,
    // so that order is checked as well as the membership.
    std::vector<int> onscreen() const {
        std::vector<int> out;
        for (auto& cover : row->onscreenCovers())
            out.push_back(cover->number());
        return out;
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    // The row is 480 by 320 at the origin, so its middle is at x 240, y 160 in window points. The
    // expected positions below rest on that.
    std::shared_ptr<CoverFlowView> row = std::make_shared<CoverFlowView>(Rect{0, 0, 480, 320});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    Image::Ptr placeholder = solid(1);
};

TEST_F(CoverFlowViewTest, CoversNearTheMiddleAskForTheirPictureOnceAndKeepIt) {
    row->setNumberOfCovers(12);
    EXPECT_EQ(row->selectedCover(), 0);
    // Covers up to three places from the middle one exist. Around cover 0 that leaves 0 to 3, as
    // there is nothing to its left.
    EXPECT_EQ(onscreen(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(recorder->requests, (std::vector<int>{0, 1, 2, 3}));
    for (auto& cover : row->onscreenCovers())
        EXPECT_EQ(cover->image(), placeholder);

    auto picture = solid(200);
    row->setImage(picture, 2);
    EXPECT_EQ(row->onscreenCovers()[2]->image(), picture);
    row->setImage(picture, 40); // out of range: ignored
    EXPECT_EQ(row->imageAt(40), nullptr);

    row->setSelectedCover(8);
    row->centerOnSelectedCover(false);
    // 8 - 3 = 5 and 8 + 3 = 11, which is also the last of the twelve. Covers 0 to 3 have left the
    // screen by now, which the request counts below depend on.
    EXPECT_EQ(onscreen(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    row->setSelectedCover(2);
    row->centerOnSelectedCover(false);
    // The list starts at cover 0 again, so position 2 is cover 2.
    EXPECT_EQ(row->onscreenCovers()[2]->image(), picture) << "a delivered picture is kept";
    // Covers without a picture ask again when they come back; the one with a picture does not.
    EXPECT_EQ(std::count(recorder->requests.begin(), recorder->requests.end(), 2), 1);
    // Cover 0 was asked for when the row was filled and once more on its return, since no picture
    // ever came for it.
    EXPECT_EQ(std::count(recorder->requests.begin(), recorder->requests.end(), 0), 2);
}

TEST_F(CoverFlowViewTest, TheSelectedCoverIsInFrontAtFullSizeAndItsNeighboursSmallerBehind) {
    recorder->answerAtOnce = true; // a picture delivered during the request finds its cover
    row->setNumberOfCovers(5);
    row->setSelectedCover(2);
    row->centerOnSelectedCover(false);
    auto selected = row->selectedCoverView();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->number(), 2);
    EXPECT_EQ(selected->image(), row->imageAt(2));
    EXPECT_TRUE(selected->image());
    // Later subviews are drawn over earlier ones, so the last subview is the one in front.
    EXPECT_EQ(row->scrollView().subviews().back(), selected) << "in front";
    // Converting to the window takes in the scroll offset and the cover's transform, so the
    // rectangle is where the cover appears and not its own untransformed bounds.
    const Rect middle = selected->convertRectToView(selected->bounds(), window.get());
    EXPECT_NEAR(middle.midX(), 240, 0.5);
    EXPECT_NEAR(middle.width(), CoverFlowView::kDefaultCoverSize.width, 0.5);
    EXPECT_NEAR(middle.midY(), 160 + CoverFlowView::kRestingPosition, 0.5);
    for (auto& cover : row->onscreenCovers()) {
        if (cover == selected)
            continue;
        const Rect r = cover->convertRectToView(cover->bounds(), window.get());
        EXPECT_LT(r.height(), CoverFlowView::kDefaultCoverSize.height * CoverFlowView::kSideScale + 0.5) << cover->number();
        EXPECT_LT(r.width(), r.height()) << "squeezed sideways";
        // Comparing two truth values checks both sides at once: cover 1 must lie left of x 240,
        // and cover 3 must not.
        EXPECT_EQ(cover->number() < 2, r.midX() < 240);
    }
}

TEST_F(CoverFlowViewTest, DraggingSelectsTheNearestCoverAndSettlesOnIt) {
    row->setNumberOfCovers(8);
    // Filling the row may report a selection, so the log is emptied to make its first entry the
    // first change caused by the drag.
    recorder->selections.clear();
    drag({400, 150}, {180, 150}); // 220 points: a little over two covers, with some fling
    runUntil(clock.now() + 5);
    const int selected = row->selectedCover();
    // The fling can carry the row past the distance dragged, so the test sets a lower bound and
    // takes the actual cover from the row.
    EXPECT_GE(selected, 2);
    // Cover n is in the middle when the content offset is n times the spacing. Any other offset
    // would mean the row stopped between two covers.
    EXPECT_NEAR(row->scrollView().contentOffset().x, selected * row->spacing(), 0.5) << "settled on a cover";
    ASSERT_FALSE(recorder->selections.empty());
    EXPECT_EQ(recorder->selections.front(), 1) << "every cover passed on the way is selected in turn";
    EXPECT_EQ(recorder->selections.back(), selected);
    for (std::size_t i = 1; i < recorder->selections.size(); ++i)
        EXPECT_NE(recorder->selections[i], recorder->selections[i - 1]);
}

TEST_F(CoverFlowViewTest, ATapOnASideCoverBringsItToTheMiddleAndATapOnTheMiddleDoesNothing) {
    row->setNumberOfCovers(6);
    row->setSelectedCover(2);
    row->centerOnSelectedCover(false);
    recorder->selections.clear();
    tap({240, 128}); // the selected cover itself
    runUntil(clock.now() + 1);
    EXPECT_EQ(row->selectedCover(), 2);
    EXPECT_TRUE(recorder->selections.empty());

    // With cover 2 in the middle the list still starts at cover 0, so position 3 is cover 3.
    const Rect right = row->onscreenCovers()[3]->convertRectToView(row->onscreenCovers()[3]->bounds(), window.get());
    // The middle cover lies in front of part of cover 3, so the tap goes 8 points inside the far
    // edge, where cover 3 itself is hit.
    tap({right.maxX() - 8, right.midY()}); // the part of cover 3 that shows beside the middle one
    runUntil(clock.now() + 1);
    EXPECT_EQ(row->selectedCover(), 3);
    EXPECT_EQ(recorder->selections, std::vector<int>{3});
    EXPECT_NEAR(row->scrollView().contentOffset().x, 3 * row->spacing(), 0.5);
    EXPECT_FALSE(row->wasSingleTap()) << "only true while the end of the tap is handled";
}

TEST_F(CoverFlowViewTest, AnEmptyRowHasNoSelectionAndFewerCoversClampIt) {
    row->setNumberOfCovers(0);
    EXPECT_EQ(row->selectedCover(), -1);
    EXPECT_TRUE(row->onscreenCovers().empty());
    // Centring and selecting on an empty row must leave the selection at -1 and not create a cover
    // 3 that does not exist.
    row->centerOnSelectedCover(true);
    row->setSelectedCover(3);
    EXPECT_EQ(row->selectedCover(), -1);
    EXPECT_FALSE(row->selectedCoverView());

    row->setNumberOfCovers(5);
    row->setSelectedCover(4);
    row->setNumberOfCovers(2);
    // Selection 4 is past the end once two covers remain, so it moves to the last one, 2 - 1 = 1.
    // A negative number goes to 0 in the same way.
    EXPECT_EQ(row->selectedCover(), 1);
    row->setSelectedCover(-5);
    EXPECT_EQ(row->selectedCover(), 0);
}

TEST(CoverFlowCover, TheReflectionMirrorsTheBottomAndFadesOut) {
    // Four rows: red, green, blue, white (top to bottom).
    std::vector<std::uint8_t> pixels;
    const std::uint8_t rows[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (auto& rgb : rows)
        for (int x = 0; x < 2; ++x)
            pixels.insert(pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    auto image = Image::fromPremultiplied(2, 4, std::move(pixels));
    // Asks for a reflection two rows high. A row is 2 pixels of 4 bytes, so p[8] starts the second
    // row and p[3] and p[11] are the alphas of the two rows.
    auto reflection = CoverFlowCover::reflectionOf(*image, {2, 4}, 2);
    ASSERT_TRUE(reflection);
    EXPECT_EQ(reflection->width(), 2);
    ASSERT_EQ(reflection->height(), 2);
    const auto& p = reflection->pixels();
    // First row: the white bottom row, at most 35% strong; second: the blue one, fainter.
    EXPECT_EQ(p[0], p[1]);
    EXPECT_GT(p[3], p[8 + 3]);
    // 35% of 255 is 89.25, and the limit of 90 leaves room for rounding.
    EXPECT_LE(p[3], 90);
    // No red but some blue shows that this is the picture's third row, so the rows were taken from
    // the bottom upwards.
    EXPECT_EQ(p[8 + 0], 0);
    EXPECT_GT(p[8 + 2], 0);
    // A reflection of no height is a null picture, not an empty one.
    EXPECT_FALSE(CoverFlowCover::reflectionOf(*image, {2, 4}, 0));
}

} // namespace
