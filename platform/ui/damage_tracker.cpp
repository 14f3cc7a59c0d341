#include "platform/ui/damage_tracker.h"

#include "platform/ui/color.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// More rectangles than this are merged: every rectangle is one more pass over the view tree.
constexpr std::size_t kMaxRects = 6;

float area(const Rect& r) {
    return r.isEmpty() ? 0.f : r.width() * r.height();
}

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
    rootEntry.view = &root;
    rootEntry.version = root.contentVersion();
    rootEntry.order = m_order++;
    rootEntry.bounds = p.bounds;
    rootEntry.alpha = p.alpha;
    rootEntry.clip = screen;
    rootEntry.box = screen;
    auto previousRoot = m_previous.find(&root);
    const bool rootSame = m_valid && previousRoot != m_previous.end() &&
                          previousRoot->second.version == rootEntry.version &&
                          sameRect(previousRoot->second.bounds, rootEntry.bounds) &&
                          previousRoot->second.alpha == rootEntry.alpha;
    rootEntry.changed = !rootSame;
    m_index[&root] = m_current.size();
    m_current.push_back(rootEntry);

    const AffineTransform base = AffineTransform::translation(-p.bounds.origin.x, -p.bounds.origin.y);
    for (const auto& sub : root.subviews())
        list(*sub, base, p.alpha, screen);

    markOccluded(screen);
    if (!rootSame || !m_valid) {
        m_damage.assign(1, screen);
        return;
    }
    for (const Entry& e : m_current) {
        if (!e.changed || e.occluded)
            continue;
        addDamage(e.oldBox);
        addDamage(e.box);
    }
    for (const auto& [view, old] : m_previous) {
        if (old.occluded)
            continue;
        const Entry* now = entry(view);
        if (now == nullptr || now->occluded)
            addDamage(old.box);
    }
    mergeDamage();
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
        for (std::size_t j = 0; j < i; ++j)
            m_current[j].occluded = true;
        return;
    }
}

void DamageTracker::list(const View& view, const AffineTransform& parent, float parentAlpha, Rect clip) {
    if (view.isHidden())
        return;
    const View::Presentation p = view.presentation();
    const float alpha = parentAlpha * p.alpha;
    if (alpha <= 0.001f)
        return;
    Entry e;
    e.view = &view;
    e.version = view.contentVersion();
    e.order = m_order++;
    e.transform = viewPlacement(p.bounds, p.center, p.transform, parent);
    e.bounds = p.bounds;
    e.alpha = alpha;
    e.clip = clip;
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
        if (old && !old->occluded)
            e.oldBox = old->box;
    }
    m_index[&view] = m_current.size();
    m_current.push_back(e);

    const Rect childClip = view.clipsToBounds() ? e.transform.apply(p.bounds).intersection(clip) : clip;
    const auto& subs = view.subviews();
    const bool zOrdered =
        std::any_of(subs.begin(), subs.end(), [](auto& s) { return s->layer().zPosition() != 0; });
    if (!zOrdered) {
        for (const auto& sub : subs)
            list(*sub, e.transform, alpha, childClip);
        return;
    }
    std::vector<View*> order;
    order.reserve(subs.size());
    for (const auto& sub : subs)
        order.push_back(sub.get());
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return a->layer().zPosition() < b->layer().zPosition(); });
    for (View* sub : order)
        list(*sub, e.transform, alpha, childClip);
}

void DamageTracker::addDamage(const Rect& r) {
    Rect clipped = r.intersection(Rect(Point{}, m_points));
    if (clipped.isEmpty())
        return;
    // Out to whole pixels, so that the scissor box covers every pixel the change touches.
    const float s = m_pixelsPerPoint > 0 ? m_pixelsPerPoint : 1;
    const float x0 = std::floor(clipped.minX() * s) / s, y0 = std::floor(clipped.minY() * s) / s;
    const float x1 = std::ceil(clipped.maxX() * s) / s, y1 = std::ceil(clipped.maxY() * s) / s;
    m_damage.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
}

void DamageTracker::mergeDamage() {
    // Overlapping rectangles, or ones whose union wastes little, become one.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < m_damage.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < m_damage.size() && !merged; ++j) {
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
    if (screen <= 0)
        return 1;
    float sum = 0;
    for (const Rect& r : m_damage)
        sum += area(r);
    return std::min(1.f, sum / screen);
}

int DamageTracker::firstChangedOrder() const {
    for (const Entry& e : m_current) {
        if (e.changed)
            return e.order;
    }
    return int(m_current.size());
}

bool DamageTracker::anyOccluded() const {
    return std::any_of(m_current.begin(), m_current.end(), [](const Entry& e) { return e.occluded; });
}

DamageTracker::Entry* DamageTracker::entry(const View* view) {
    auto it = m_index.find(view);
    return it == m_index.end() ? nullptr : &m_current[it->second];
}

void DamageTracker::setDrawn(const View* view, const Rect& drawn) {
    Entry* e = entry(view);
    if (e == nullptr || !e->changed)
        return;
    // The first measure replaces the guess; later passes of the same frame draw the same again.
    const Rect box = drawn.intersection(e->clip);
    e->box = e->measured ? e->box.unionWith(box) : box;
    e->measured = true;
}

std::vector<Rect> DamageTracker::takeMissedDamage() {
    const std::size_t before = m_damage.size();
    for (std::size_t i = 0; i < m_current.size(); ++i) {
        const Entry& e = m_current[i];
        if (!e.changed || e.occluded || e.box.isEmpty())
            continue;
        const Rect box = e.box.intersection(Rect(Point{}, m_points));
        if (box.isEmpty())
            continue;
        const auto end = m_damage.begin() + std::ptrdiff_t(before);
        if (std::none_of(m_damage.begin(), end, [&](const Rect& d) { return contains(d, box); }))
            addDamage(box);
    }
    return std::vector<Rect>(m_damage.begin() + std::ptrdiff_t(before), m_damage.end());
}

void DamageTracker::commit() {
    m_previous.clear();
    for (const Entry& e : m_current)
        m_previous.emplace(e.view, e);
    m_valid = true;
}

} // namespace platform::ui
