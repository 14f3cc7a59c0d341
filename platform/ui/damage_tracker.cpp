/*
 * Works out which parts of the screen need redrawing by comparing the views of this frame with
 * those of the last committed one. collect() lists the visible views in drawing order, marks those
 * hidden by a full-screen opaque view, gathers opaque areas and turns the differences into a few
 * pixel-aligned rectangles. The box of a changed view is a guess until setDrawn() reports where it
 * drew, and takeMissedDamage() then returns what the guess left out. commit() ends the frame by
 * making its entries the ones that the next collect() compares with.
 */
#include "platform/ui/damage_tracker.h"

#include "platform/ui/color.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::ui {

namespace {

// More rectangles than this are merged: every rectangle is one more pass over the view tree.
constexpr std::size_t kMaxRects = 6;
// Height (pixels) of the bands a turning picture's disc is damaged in.
constexpr float kBandPixels = 32;

float area(const Rect& r) {
    return r.isEmpty() ? 0.f : r.width() * r.height();
}

// Exact comparison on purpose: a box is reused only for a view that stands precisely where it
// stood.
bool sameTransform(const AffineTransform& a, const AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

} // namespace

// Moves the middle of the bounds to the origin, so that the transform turns and scales about it,
// then puts it at `center` in the parent. With bounds of 100 x 40 at the origin, centre (200, 100)
// and no transform, the corner (0, 0) goes to (-50, -20) and then to (150, 80).
AffineTransform viewPlacement(const Rect& bounds, const Point& center, const AffineTransform& transform,
                              const AffineTransform& parent) {
    Point anchor{bounds.origin.x + bounds.width() / 2, bounds.origin.y + bounds.height() / 2};
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(transform)
        .concat(AffineTransform::translation(center.x, center.y))
        .concat(parent);
}

void DamageTracker::collect(const View& root, Size points, float pixelsPerPoint) {
    m_current.clear();
    m_index.clear();
    m_damage.clear();
    m_order = 0;
    // Compared before the new values are stored; boxes recorded for another size or scale are of
    // no use.
    const bool resized = m_points.width != points.width || m_points.height != points.height ||
                         m_pixelsPerPoint != pixelsPerPoint;
    m_points = points;
    m_pixelsPerPoint = pixelsPerPoint;
    if (resized)
        invalidate();

    const View::Presentation p = root.presentation();
    const Rect screen(Point{}, points);
    // The root itself: its background is the clear colour under everything.
    Entry rootEntry;
    // The root takes index 0 and order 0, and the searches for opaque views start at index 1 to
    // pass over it.
    rootEntry.view = &root;
    rootEntry.version = root.contentVersion();
    rootEntry.order = m_order++;
    rootEntry.bounds = p.bounds;
    rootEntry.alpha = p.alpha;
    rootEntry.clip = screen;
    rootEntry.box = screen;
    auto previousRoot = m_previous.find(&root);
    // Any difference here redraws the whole screen, because the root's colour lies under
    // everything and its bounds origin shifts every view.
    const bool rootSame = m_valid && previousRoot != m_previous.end() &&
                          previousRoot->second.version == rootEntry.version &&
                          sameRect(previousRoot->second.bounds, rootEntry.bounds) &&
                          previousRoot->second.alpha == rootEntry.alpha;
    rootEntry.changed = !rootSame;
    m_index[&root] = m_current.size();
    m_current.push_back(rootEntry);

    const AffineTransform base = AffineTransform::translation(-p.bounds.origin.x, -p.bounds.origin.y);
    for (const auto& sub : root.subviews())
        list(*sub, base, p.alpha, screen, false);

    // The order matters: findOpaqueAreas skips occluded entries, and addDamage cuts rectangles by
    // the areas it finds, so both run before any damage is added.
    markOccluded(screen);
    findOpaqueAreas();
    if (!rootSame || !m_valid) {
        m_damage.assign(1, screen);
        return;
    }
    for (const Entry& e : m_current) {
        if (!e.changed || e.occluded)
            continue;
        // The disc holds both the old and the new drawing, so it replaces the two boxes.
        if (e.swept) {
            addDisc(e.sweepCentre, e.sweepRadius, e.clip, e.order);
            continue;
        }
        // What the view leaves behind is hidden only by opaque areas drawn after both its former
        // and its present place in the order.
        addDamage(e.oldBox, std::max(e.order, e.oldOrder));
        addDamage(e.box, e.order);
    }
    // Views that were removed, hidden, faded out or covered since the last frame leave their old
    // box to repaint. The key is only looked up and not followed, as the view may no longer exist.
    for (const auto& [view, old] : m_previous) {
        if (old.occluded)
            continue;
        const Entry* now = entry(view);
        if (now == nullptr || now->occluded)
            addDamage(old.box);
    }
    mergeDamage();
}

void DamageTracker::findOpaqueAreas() {
    m_opaque.clear();
    m_opaqueNow.clear();
    const float s = m_pixelsPerPoint > 0 ? m_pixelsPerPoint : 1;
    for (std::size_t i = 1; i < m_current.size(); ++i) {
        const Entry& e = m_current[i];
        const View& view = *e.view;
        // Only a view drawn at full alpha, upright, under square clips; for the damage, one that also
        // looks as it did.
        if (e.occluded || e.alpha < 1 || e.roundClipped || !e.transform.isRectilinear())
            continue;
        Rect area = view.opaqueContentArea();
        if (view.clipsToBounds()) {
            // A view clipped to rounded corners lets what is behind it show there, so it offers no
            // full rectangle.
            if (view.layer().cornerRadius() > 0.5f)
                continue;
            area = area.intersection(e.bounds);
        }
        if (area.isEmpty())
            continue;
        const Rect r = e.transform.apply(area).intersection(e.clip);
        // In to whole pixels: only a pixel it covers whole is surely its own.
        const float x0 = std::ceil(r.minX() * s) / s, y0 = std::ceil(r.minY() * s) / s;
        // At 2 pixels a point, an area from 10.3 to 20.4 shrinks to 10.5 to 20.
        const float x1 = std::floor(r.maxX() * s) / s, y1 = std::floor(r.maxY() * s) / s;
        if (r.isEmpty() || x1 <= x0 || y1 <= y0)
            continue;
        m_opaqueNow.push_back({Rect(x0, y0, x1 - x0, y1 - y0), e.order});
        // Only an unchanged view may cut damage: its pixels are already on the screen and stay
        // right whatever changes beneath it.
        if (!e.changed)
            m_opaque.push_back(m_opaqueNow.back());
    }
}

// Recognises a view that only turned about a fixed centre, so that a disc can stand for its
// damage. Everything but the transform must be as it was, including the clip, because the disc is
// cut to that. On success it fills the sweep fields; otherwise the entry keeps its ordinary boxes.
bool DamageTracker::sweeps(Entry& e, const Entry& old, const View& view) {
    if (old.version != e.version || old.order != e.order || old.alpha != e.alpha ||
        !sameRect(old.bounds, e.bounds) || !sameRect(old.clip, e.clip)) {
        return false;
    }
    // Whatever the view draws besides its content would need a reach of its own.
    if (!view.backgroundColor().isClear() || view.layer().borderWidth() > 0 || !view.layer().sublayers().empty() ||
        !view.drawsNothingCustom || view.needsDisplay()) {
        return false;
    }
    const float reach = view.contentReach();
    // A negative reach gives no disc, so the boxes are used.
    if (reach < 0)
        return false;
    // A turn and an even scale keep a == d and b == -c; the scale is the length of a column.
    auto evenScale = [](const AffineTransform& t, float& scale) {
        // A turn of 30 degrees at scale 2 has a = d = 1.732, b = 1 and c = -1, and hypot(a, b)
        // gives 2. A mirrored view has a and d of opposite sign and is refused.
        scale = std::hypot(t.a, t.b);
        const float tolerance = 1e-4f * std::max(1.f, scale);
        return std::fabs(t.a - t.d) <= tolerance && std::fabs(t.b + t.c) <= tolerance;
    };
    // Both frames need the same scale, so that one radius fits both.
    float now = 0, then = 0;
    if (!evenScale(e.transform, now) || !evenScale(old.transform, then) ||
        std::fabs(now - then) > 1e-4f * std::max(1.f, now)) {
        return false;
    }
    // The transforms include the translation, so this compares where the middle lands on screen.
    // If it moved by more than a thousandth of a point, one disc would not cover both places.
    const Point middle{e.bounds.midX(), e.bounds.midY()};
    const Point centre = e.transform.apply(middle), before = old.transform.apply(middle);
    if (std::fabs(centre.x - before.x) > 1e-3f || std::fabs(centre.y - before.y) > 1e-3f)
        return false;
    e.swept = true;
    e.sweepCentre = centre;
    e.sweepRadius = reach * std::max(now, then);
    return true;
}

// Splits the disc into horizontal bands, each as wide as the disc is there, which leaves out most
// of the corners of its bounding square. At 2 pixels a point, a disc of radius 100 about (200,
// 200) grows to 100.5 and its bands are 16 points high. The first runs from 96 to 112, comes
// within 88 of the centre and is about 97 points wide instead of 201.
void DamageTracker::addDisc(Point centre, float radius, const Rect& clip, int below) {
    const float s = m_pixelsPerPoint > 0 ? m_pixelsPerPoint : 1;
    radius += 1 / s; // a pixel more, for rounding on the way to the screen
    const Rect box = Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius)
                         .intersection(clip)
                         .intersection(Rect(Point{}, m_points));
    if (box.isEmpty())
        return;
    const float band = kBandPixels / s;
    // Bands start at multiples of their height, which puts their edges on whole pixels. The
    // outward rounding in addDamage then does not make neighbours overlap.
    for (float y0 = std::floor(box.minY() / band) * band; y0 < box.maxY(); y0 += band) {
        // The disc is widest in the band where the band comes nearest its centre.
        const float dy = std::max({0.f, y0 - centre.y, centre.y - (y0 + band)});
        if (dy >= radius)
            continue;
        const float half = std::sqrt(radius * radius - dy * dy);
        addDamage(Rect(centre.x - half, y0, 2 * half, band).intersection(box), below);
    }
}

std::vector<Rect> DamageTracker::uncovered(const Rect& r, int below) const {
    return uncovered(m_opaque, r, below);
}

// Cuts by the opaque areas of changed views too, whereas uncovered() counts unchanged ones alone.
std::vector<Rect> DamageTracker::uncoveredThisFrame(const Rect& r, int below) const {
    return uncovered(m_opaqueNow, r, below);
}

// Returns the parts of `r` that no opaque area drawn after `below` covers, as rectangles that do
// not overlap. An empty result means that `r` is wholly hidden. The comparison is strict, so a
// view never hides itself.
std::vector<Rect> DamageTracker::uncovered(const std::vector<OpaqueArea>& opaque, const Rect& r, int below) {
    std::vector<Rect> pieces{r}, next;
    for (const OpaqueArea& o : opaque) {
        if (o.order <= below)
            continue;
        next.clear();
        for (const Rect& p : pieces) {
            if (!p.intersects(o.rect)) {
                next.push_back(p);
                continue;
            }
            // What is left of `p` above, below, left and right of the opaque area.
            const float top = std::max(p.minY(), o.rect.minY()), bottom = std::min(p.maxY(), o.rect.maxY());
            // The pieces above and below take the full width, and those at the sides only the
            // height between them. Cutting 20..60 both ways out of a 100 x 100 piece leaves 100 x
            // 20, 100 x 40, 20 x 40 and 40 x 40.
            if (o.rect.minY() > p.minY())
                next.push_back(Rect(p.minX(), p.minY(), p.width(), o.rect.minY() - p.minY()));
            if (o.rect.maxY() < p.maxY())
                next.push_back(Rect(p.minX(), o.rect.maxY(), p.width(), p.maxY() - o.rect.maxY()));
            if (o.rect.minX() > p.minX())
                next.push_back(Rect(p.minX(), top, o.rect.minX() - p.minX(), bottom - top));
            if (o.rect.maxX() < p.maxX())
                next.push_back(Rect(o.rect.maxX(), top, p.maxX() - o.rect.maxX(), bottom - top));
        }
        pieces.swap(next);
        if (pieces.empty())
            break;
    }
    return pieces;
}

void DamageTracker::markOccluded(const Rect& screen) {
    // The last view drawn that covers the whole screen with an opaque colour hides everything drawn
    // before it (a movie over the menus): none of that is drawn, and none of its changes is damage.
    for (std::size_t i = m_current.size(); i-- > 1;) {
        const Entry& e = m_current[i];
        const Color background = e.view->backgroundColor();
        if (e.alpha < 1 || !e.view->isOpaque() || background.a < 1 || background.pattern ||
            e.view->layer().cornerRadius() > 0.5f ||
            !e.transform.isRectilinear() || !contains(e.transform.apply(e.bounds).intersection(e.clip), screen)) {
            continue;
        }
        // Earlier entries include the root and the view's own ancestors. Its subviews come later
        // in the list and stay visible.
        for (std::size_t j = 0; j < i; ++j)
            m_current[j].occluded = true;
        return;
    }
}

void DamageTracker::list(const View& view, const AffineTransform& parent, float parentAlpha, Rect clip,
                         bool roundClip) {
    // A hidden or fully faded view gets no entry, and neither do its subviews; collect() then
    // finds their old boxes without a current entry and repaints them.
    if (view.isHidden())
        return;
    const View::Presentation p = view.presentation();
    const float alpha = parentAlpha * p.alpha;
    if (alpha <= 0.001f)
        return;
    Entry e;
    e.view = &view;
    e.version = view.contentVersion();
    // Grows together with m_current, so an entry's order is also its index. Adding or removing a
    // view shifts the numbers of those drawn after it, and they then count as changed.
    e.order = m_order++;
    e.transform = viewPlacement(p.bounds, p.center, p.transform, parent);
    e.bounds = p.bounds;
    e.alpha = alpha;
    e.clip = clip;
    e.roundClipped = roundClip;
    auto previous = m_previous.find(&view);
    const Entry* old = previous != m_previous.end() ? &previous->second : nullptr;
    if (old && old->version == e.version && old->order == e.order && old->alpha == e.alpha &&
        sameTransform(old->transform, e.transform) && sameRect(old->bounds, e.bounds) &&
        sameRect(old->clip, e.clip)) {
        e.box = old->box;
        e.changed = false;
    } else {
        // The guess for where it draws now: its bounds, spilling over them as much as last time.
        Rect now = e.transform.apply(e.bounds);
        // If the view drew over 4..116 while its bounds covered 10..110, it spilled 6 points on
        // each side, and bounds now at 50..150 give a guess of 44..156. A box that was clipped
        // inside the bounds counts as no spill.
        if (old && !old->box.isEmpty()) {
            const Rect then = old->transform.apply(old->bounds);
            const float left = std::max(0.f, then.minX() - old->box.minX());
            const float top = std::max(0.f, then.minY() - old->box.minY());
            const float right = std::max(0.f, old->box.maxX() - then.maxX());
            const float bottom = std::max(0.f, old->box.maxY() - then.maxY());
            now = Rect(now.minX() - left, now.minY() - top, now.width() + left + right,
                       now.height() + top + bottom);
        }
        e.box = now.intersection(clip);
        e.changed = true;
        // A view that was covered last time left nothing on the screen to repaint.
        if (old && !old->occluded)
            e.oldBox = old->box;
        if (old) {
            e.oldOrder = old->order;
            sweeps(e, *old, view);
        }
    }
    m_index[&view] = m_current.size();
    // Added before the subviews, because a view draws beneath them.
    m_current.push_back(e);

    // For turned bounds this is the upright box around them, larger than the true clip. childRound
    // records that, so findOpaqueAreas trusts no area inside it.
    const Rect childClip = view.clipsToBounds() ? e.transform.apply(p.bounds).intersection(clip) : clip;
    // As the compositor clips: rounded or turned bounds through the stencil, not a square box.
    const bool childRound = roundClip || (view.clipsToBounds() && (view.layer().cornerRadius() > 0.5f ||
                                                                   !e.transform.isRectilinear()));
    const auto& subs = view.subviews();
    // The usual case, with every zPosition at 0, is walked in place without building a sorted
    // list.
    const bool zOrdered =
        std::any_of(subs.begin(), subs.end(), [](auto& s) { return s->layer().zPosition() != 0; });
    if (!zOrdered) {
        for (const auto& sub : subs)
            list(*sub, e.transform, alpha, childClip, childRound);
        return;
    }
    std::vector<View*> order;
    order.reserve(subs.size());
    for (const auto& sub : subs)
        order.push_back(sub.get());
    // Stable, so subviews of equal zPosition keep their order from one frame to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return a->layer().zPosition() < b->layer().zPosition(); });
    for (View* sub : order)
        list(*sub, e.transform, alpha, childClip, childRound);
}

void DamageTracker::addDamage(const Rect& r, int below) {
    // Empty rectangles end here too, such as the old box of a view that had none.
    Rect clipped = r.intersection(Rect(Point{}, m_points));
    if (clipped.isEmpty())
        return;
    // Out to whole pixels, so that the scissor box covers every pixel the change touches.
    const float s = m_pixelsPerPoint > 0 ? m_pixelsPerPoint : 1;
    for (const Rect& piece : uncovered(clipped, below)) {
        // At 2 pixels a point, a piece from 10.3 to 20.4 grows to 10 to 20.5.
        const float x0 = std::floor(piece.minX() * s) / s, y0 = std::floor(piece.minY() * s) / s;
        const float x1 = std::ceil(piece.maxX() * s) / s, y1 = std::ceil(piece.maxY() * s) / s;
        m_damage.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
    }
}

void DamageTracker::mergeDamage() {
    // Overlapping rectangles, or ones whose union wastes little, become one.
    bool merged = true;
    // Starts over after each union, since the grown rectangle may now meet ones it was already
    // compared with. Every round but the last removes a rectangle, so the loop ends.
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < m_damage.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < m_damage.size() && !merged; ++j) {
                // Two 100 x 100 rectangles set 20 apart have a union of 22000 against a limit of
                // 1.25 * 20000 = 25000 and are joined. Set 60 apart, the union is 26000 and they
                // stay separate.
                const Rect u = m_damage[i].unionWith(m_damage[j]);
                if (m_damage[i].intersects(m_damage[j]) ||
                    area(u) <= 1.25f * (area(m_damage[i]) + area(m_damage[j]))) {
                    m_damage[i] = u;
                    m_damage.erase(m_damage.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
        }
    }
    while (m_damage.size() > kMaxRects) {
        // Chooses the pair by the area that its union would add, and joins one pair a round until
        // the limit is met. The result may overlap other rectangles.
        std::size_t bi = 0, bj = 1;
        float best = -1;
        for (std::size_t i = 0; i < m_damage.size(); ++i) {
            for (std::size_t j = i + 1; j < m_damage.size(); ++j) {
                const float growth =
                    area(m_damage[i].unionWith(m_damage[j])) - area(m_damage[i]) - area(m_damage[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        }
        m_damage[bi] = m_damage[bi].unionWith(m_damage[bj]);
        m_damage.erase(m_damage.begin() + std::ptrdiff_t(bj));
    }
}

float DamageTracker::damagedFraction() const {
    const float screen = area(Rect(Point{}, m_points));
    // Without a screen size everything counts as damaged.
    if (screen <= 0)
        return 1;
    float sum = 0;
    for (const Rect& r : m_damage)
        sum += area(r);
    // Overlapping rectangles count their shared pixels twice, hence the cap.
    return std::min(1.f, sum / screen);
}

int DamageTracker::firstChangedOrder() const {
    for (const Entry& e : m_current) {
        if (e.changed)
            return e.order;
    }
    // Nothing changed: one past the last order.
    return int(m_current.size());
}

bool DamageTracker::anyOccluded() const {
    return std::any_of(m_current.begin(), m_current.end(), [](const Entry& e) { return e.occluded; });
}

// m_index stores positions because m_current moves its entries as it grows. The returned pointer
// holds until the next collect().
DamageTracker::Entry* DamageTracker::entry(const View* view) {
    auto it = m_index.find(view);
    return it == m_index.end() ? nullptr : &m_current[it->second];
}

void DamageTracker::setDrawn(const View* view, const Rect& drawn) {
    Entry* e = entry(view);
    // An unchanged view keeps the box from its last change, which the next frame's comparison may
    // reuse.
    if (e == nullptr || !e->changed)
        return;
    // The first measure replaces the guess; later passes of the same frame draw the same again.
    const Rect box = drawn.intersection(e->clip);
    e->box = e->measured ? e->box.unionWith(box) : box;
    e->measured = true;
}

std::vector<Rect> DamageTracker::takeMissedDamage() {
    // Rectangles before this mark are those known when the call began; the ones found here are
    // appended after it.
    const std::size_t before = m_damage.size();
    for (std::size_t i = 0; i < m_current.size(); ++i) {
        const Entry& e = m_current[i];
        // A turning picture draws inside the disc it was damaged in.
        if (!e.changed || e.occluded || e.swept || e.box.isEmpty())
            continue;
        const Rect box = e.box.intersection(Rect(Point{}, m_points));
        if (box.isEmpty())
            continue;
        for (const Rect& piece : uncovered(box, e.order)) {
            // Taken afresh for each piece, since addDamage appends to m_damage and can invalidate
            // iterators.
            const auto end = m_damage.begin() + std::ptrdiff_t(before);
            // One rectangle must hold the whole piece. A piece covered only by several together is
            // reported again, which costs some extra drawing.
            if (std::none_of(m_damage.begin(), end, [&](const Rect& d) { return contains(d, piece); }))
                addDamage(piece);
        }
    }
    return std::vector<Rect>(m_damage.begin() + std::ptrdiff_t(before), m_damage.end());
}

// Until this is called, collect() goes on comparing with the frame committed before. The measured
// boxes and the occluded marks are carried along, as the next comparison uses both.
void DamageTracker::commit() {
    m_previous.clear();
    for (const Entry& e : m_current)
        m_previous.emplace(e.view, e);
    m_valid = true;
}

} // namespace platform::ui
