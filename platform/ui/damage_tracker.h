#pragma once

#include "platform/ui/affine_transform.h"
#include "platform/ui/geometry.h"

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform::ui {

class View;

/// Where the compositor draws a view presented with these values under its parent's transform: its
/// bounds centred on its centre, then its own transform. The tracker and the drawing share it, so the
/// damage found is where the pixels land.
AffineTransform viewPlacement(const Rect& bounds, const Point& center, const AffineTransform& transform,
                              const AffineTransform& parent);

/// Finds the parts of the screen a new frame changes. Before a frame it lists every view the compositor
/// would draw, with where and how (placement, size, alpha, clip, place in the drawing order, content
/// version), and compares the list with the last frame's: a view that is new, gone or different damages
/// the screen where it drew last time and where it draws now. While the frame is drawn the compositor
/// reports what each view drew, so that the next frame knows where it was (content may spill over the
/// bounds). Screen points throughout.
class DamageTracker {
public:
    struct Entry {
        const View* view = nullptr;
        std::uint64_t version = 0;
        int order = 0; ///< place in the drawing order
        AffineTransform transform;
        Rect bounds;
        float alpha = 1;
        Rect clip;          ///< the ancestors' clipping box
        Rect box;           ///< where the view draws its own content: last frame's, or a guess when changed
        bool changed = true; ///< new or different since the last frame: drawn wherever damage is
        bool measured = false; ///< `box` is what the view drew this frame
        bool occluded = false; ///< under a view that covers the screen: not drawn
        Rect oldBox;           ///< where a changed view drew last frame (empty when new)
        int oldOrder = -1;     ///< its place in last frame's drawing order (-1 when new)
        bool roundClipped = false; ///< some ancestor clips it to rounded or turned bounds
        /// Only turned about its centre since the last frame, with content that reaches no further
        /// than `sweepRadius` from `sweepCentre` (screen points): that disc is all it changes.
        bool swept = false;
        Point sweepCentre;
        float sweepRadius = 0;
    };

    /// Lists the views `root` shows on a screen of `points`, and the damage since the last frame.
    /// `pixelsPerPoint` rounds damage out to whole pixels.
    void collect(const View& root, Size points, float pixelsPerPoint);
    /// Forgets the last frame: the next `collect` damages the whole screen.
    void invalidate() { m_previous.clear(); m_valid = false; }

    /// The damaged rectangles (few, not overlapping much); the whole screen after `invalidate`.
    const std::vector<Rect>& damage() const { return m_damage; }
    /// The fraction of the screen the damage covers (0..1, overlaps counted twice).
    float damagedFraction() const;

    /// The place in the drawing order of the first view listed by the last `collect` that changed since
    /// the frame before (0 when the root did, or after `invalidate`); the number of views listed when
    /// none did. Every view before it looks as it did a frame ago.
    int firstChangedOrder() const;
    /// Whether some view listed by the last `collect` is hidden under one covering the screen.
    bool anyOccluded() const;

    /// The entry of a view listed by the last `collect`, or null.
    Entry* entry(const View* view);
    /// The compositor drew `drawn` (screen points) for `view`'s own content this frame.
    void setDrawn(const View* view, const Rect& drawn);
    /// Where changed views drew outside the damage (content spilling further than guessed): those
    /// rectangles, added to the damage so that they are drawn too. Empty when nothing was missed.
    std::vector<Rect> takeMissedDamage();
    /// Keeps this frame's list as the last frame's.
    void commit();
    /// The parts of `r` (screen points) that no view listed by the last `collect` and drawn after
    /// `below` in the drawing order covers with opaque pixels this frame, changed or not: what is
    /// drawn before them shows nowhere else. Whole pixels apart wherever `r` is cut.
    std::vector<Rect> uncoveredThisFrame(const Rect& r, int below) const;

private:
    void list(const View& view, const AffineTransform& parent, float parentAlpha, Rect clip, bool roundClip);
    /// Whether `e`, listed again as `old` was last frame, only turned about its centre; then sets the
    /// disc it sweeps.
    static bool sweeps(Entry& e, const Entry& old, const View& view);
    /// Adds `r` to the damage, less the parts unchanged views drawn after `below` in the drawing order
    /// cover with opaque pixels (nothing drawn before them shows there).
    void addDamage(const Rect& r, int below = INT_MAX);
    /// Adds the disc as bands of rectangles that follow its outline.
    void addDisc(Point centre, float radius, const Rect& clip, int below);
    /// The parts of `r` outside the opaque areas of unchanged views drawn after `below`.
    std::vector<Rect> uncovered(const Rect& r, int below) const;
    void findOpaqueAreas();
    void markOccluded(const Rect& screen);
    void mergeDamage();

    struct OpaqueArea {
        Rect rect; ///< screen points, whole pixels
        int order = 0;
    };
    static std::vector<Rect> uncovered(const std::vector<OpaqueArea>& opaque, const Rect& r, int below);
    std::vector<OpaqueArea> m_opaque;    ///< of the views that look as they did
    std::vector<OpaqueArea> m_opaqueNow; ///< of every view, as this frame draws them

    Size m_points;
    float m_pixelsPerPoint = 1;
    bool m_valid = false;
    int m_order = 0;
    std::vector<Entry> m_current;
    std::unordered_map<const View*, std::size_t> m_index;
    std::unordered_map<const View*, Entry> m_previous;
    std::vector<Rect> m_damage;
};

} // namespace platform::ui
