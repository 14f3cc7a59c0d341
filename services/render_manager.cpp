/*
 * Gathers what a frame wants drawn in one queue while a second one holds the frame to draw. A
 * queue call takes an item from its kind's pool, fills it in and pushes it with its order keys;
 * sync swaps the two queues, captures the projection and viewport and measures coverage; render
 * sorts the queue handed over, cuts it at the bound and draws it, merging neighbours of equal
 * state. An item queued after a sync therefore waits for the next sync before it can be drawn.
 * Between these calls an item in use sits in one list, a queue or the drawn list, and returns to
 * its pool from there.
 */
#include "services/render_manager.h"

#include "media/opengl/quad_batch.h"
#include "media/opengl/renderer.h"
#include "platform/gl_check.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle.h"
#include "services/render_infos.h"
#include "services/screen_coverage.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zd2 {

RenderManager g_render_mgr;
evt::AutoSwitch g_show_gridlines("showGrid", false);

namespace {

// Written by render before the first item draws and read through passProjection, so an item that
// loads its own projection gets the one captured for this frame.
Matrix4<float> g_pass_projection;

// The vertices of the run being drawn; it keeps its capacity, so frames after the busiest one so far
// allocate nothing.
opengl::QuadBatch g_batch;

} // namespace

bool RenderManager::RenderInfo::BatchState::operator==(const BatchState& o) const {
    // Constants compare by value bits: a NaN constant still joins an identical state.
    for (int i = 0; i < 4; ++i) {
        // The bit comparison also tells 0.0f from -0.0f, which only splits a run in two and leaves
        // the picture the same.
        if (std::memcmp(&constant[i], &o.constant[i], sizeof(float)) != 0) {
            return false;
        }
    }
    return renderer == o.renderer && unit0 == o.unit0 && frame0 == o.frame0 && unit1 == o.unit1 &&
           frame1 == o.frame1 && last_unit == o.last_unit;
}

// The camera's globals are constant-initialised, so even the global manager starts with the start-up
// projection and viewport and a render before the first sync draws sensibly.
RenderManager::RenderManager()
    : m_filling(&m_queue1), m_drawing(&m_queue2), m_projection(getProjectionMatrix()),
      m_viewport(zd2::getViewport()) {}

const Matrix4<float>& RenderManager::passProjection() {
    return g_pass_projection;
}

// The serial is the queue's size before the insertion, so the first item gets 0, the next 1. It
// must stay equal to the item's place in the queue until measure has run, because render later
// uses it to look up the item's coverage.
void RenderManager::push(RenderInfo* item, std::uint64_t sort_texture) {
    std::vector<QueueEntry>& entries = m_filling->entries;
    entries.push_back(QueueEntry{item->priority, sort_texture, entries.size(), item});
}

std::size_t RenderManager::queuedCount() const {
    return m_filling->entries.size();
}

// A pooled item still holds the values of its last use, so each field has to be assigned here; one
// left out would show whatever an earlier item had. The same holds for the other queue calls.
void RenderManager::queueSimple(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                                const Vector4<float>& color, const Vector2<float>& tex_origin,
                                const Vector2<float>& tex_size, float tex_angle) {
    SimpleRenderInfo* info = InfoReserve<SimpleRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->color = color;
    info->tex_origin = tex_origin;
    info->tex_size = tex_size;
    info->tex_angle = tex_angle;
    info->texture = texture;
    push(info, sortKeyOf(texture));
}

void RenderManager::queueAnimated(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                                  const Vector2<float>& tex_origin, const Vector2<float>& tex_size,
                                  float tex_angle) {
    AnimatedRenderInfo* info = InfoReserve<AnimatedRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->tex_origin = tex_origin;
    info->tex_size = tex_size;
    info->tex_angle = tex_angle;
    info->texture = texture;
    push(info, sortKeyOf(texture));
}

void RenderManager::queueBumpmapped(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                                    const opengl::Texture* normal_map, const Vector3<float>& light,
                                    const Vector4<float>& color, const Vector2<float>& tex_origin,
                                    const Vector2<float>& tex_size, float tex_angle) {
    BumpmappedRenderInfo* info = InfoReserve<BumpmappedRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->color = color;
    info->tex_origin = tex_origin;
    info->tex_size = tex_size;
    info->light = light;
    info->tex_angle = tex_angle;
    info->texture = texture;
    info->normal_map = normal_map;
    push(info, sortKeyOf(texture));
}

void RenderManager::queueParticles(int priority, const std::vector<unsigned short>& indices,
                                   const Particle* particles, float attenuation, float point_size,
                                   const opengl::Texture* texture) {
    ParticleRenderInfo* info = InfoReserve<ParticleRenderInfo>::take();
    info->priority = priority;
    // Clearing keeps the vectors' capacity, so a reused item rarely allocates. It must come before
    // the null check: with null particles the item is still queued, but without points.
    info->positions.clear();
    info->colors.clear();
    if (particles != nullptr) {
        // The indices are used unchecked, so each must lie within the particle array. Positions
        // and colours are appended in pairs and keep equal lengths.
        for (unsigned short i : indices) {
            info->positions.push_back(particles[i].position);
            info->colors.push_back(particles[i].color);
        }
    }
    info->attenuation = attenuation;
    info->size = point_size;
    info->texture = texture;
    push(info, sortKeyOf(texture));
}

void RenderManager::queueCircle(int priority, const Matrix4<float>& model, const Vector2<float>& centre,
                                float radius, const Vector4<float>& color, float thickness, float segments) {
    CircleRenderInfo* info = InfoReserve<CircleRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->color = color;
    info->centre = centre;
    info->radius = radius;
    info->thickness = thickness;
    info->segments = segments;
    // Key 0 places the item after the textured ones of the same priority, since higher keys sort
    // first.
    push(info, 0);
}

void RenderManager::queueLine(int priority, const Matrix4<float>& model, const Vector2<float>& from,
                              const Vector2<float>& to, const Vector4<float>& color, float width) {
    LineRenderInfo* info = InfoReserve<LineRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->from = from;
    info->to = to;
    info->color = color;
    info->width = width;
    push(info, 0);
}

void RenderManager::queueLineQuad(int priority, const Matrix4<float>& model, const Vector4<float>& color,
                                  float width) {
    LineQuadRenderInfo* info = InfoReserve<LineQuadRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->color = color;
    info->width = width;
    push(info, 0);
}

void RenderManager::queueExplosion(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                                   float alpha) {
    ExplosionRenderInfo* info = InfoReserve<ExplosionRenderInfo>::take();
    info->priority = priority;
    info->model = model;
    info->alpha = alpha;
    info->texture = texture;
    push(info, sortKeyOf(texture));
}

void RenderManager::sync() {
    // The items drawn last frame go back now, one frame after their draw: an item is never reused by
    // the frame that follows the one that drew it.
    for (RenderInfo* item : m_drawn) {
        item->dequeue();
    }
    m_drawn.clear();
    // A frame handed over and never drawn is replaced, not drawn beneath this one.
    for (const QueueEntry& entry : m_drawing->entries) {
        entry.item->dequeue();
    }
    // After the swap this emptied queue becomes the one being filled, so it must hold nothing that
    // has already gone back to a pool.
    m_drawing->entries.clear();
    std::swap(m_filling, m_drawing);
    // This runs after the swap, so the grid lands in the new filling queue and is drawn with the
    // next frame, not the one just handed over.
    if (g_show_gridlines) {
        push(InfoReserve<GridRenderInfo>::take(), 0);
    }
    // Both are captured before measure, which needs them, and kept for render, so a later camera
    // change cannot alter the projection or viewport of this frame.
    m_projection = getProjectionMatrix();
    m_viewport = zd2::getViewport();
    measure();
}

void RenderManager::measure() {
    const ScreenCoverage screen(m_projection, getViewMatrix(), m_viewport);
    // Measured before the sort, in queue order: the serials index them.
    const std::vector<QueueEntry>& entries = m_drawing->entries;
    std::vector<double>& each = m_drawing->pixels;
    each.resize(entries.size());
    // Through plain pointers: the items' calls could otherwise change the vectors for all the compiler
    // knows, and it would reload them every item.
    const QueueEntry* entry = entries.data();
    double* out = each.data();
    const std::size_t count = entries.size();
    double pixels = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = entry[i].item->coverage(screen);
        pixels += out[i];
    }
    // With a screen of 153600 pixels and items covering 384000 in total, the frame counts as 2.5
    // screens. Overlapping items count in full each time, and a screen without area gives 0
    // instead of a division by zero.
    m_frame_screens = screen.screen() > 0.0 ? pixels / screen.screen() : 0.0;
    m_peak_screens = std::max(m_peak_screens, m_frame_screens);
}

// The text lives in one static buffer that the next call overwrites, so a caller that keeps it
// must copy it. The bound is rounded to a whole number: 64.0 prints as 64.
const char* RenderManager::screensBoundMessage() const {
    static char text[96];
    std::snprintf(text, sizeof text, "the level asked to draw more than %.0f screens' worth in one frame",
                  m_screens_bound);
    return text;
}

// Covers both queues and the drawn list, so it may be called before or after a sync or a render.
// The frame's measure drops to 0 with the items it described, while the peak is kept.
void RenderManager::clear() {
    for (Queue* queue : {m_filling, m_drawing}) {
        for (const QueueEntry& entry : queue->entries) {
            entry.item->dequeue();
        }
        queue->entries.clear();
    }
    for (RenderInfo* item : m_drawn) {
        item->dequeue();
    }
    m_drawn.clear();
    m_frame_screens = 0.0;
}

// Listing the item here is what lets the next sync return it to its pool. The observer runs at
// once, while the item's fields are still those that were drawn.
void RenderManager::drawn(RenderInfo* item) {
    m_drawn.push_back(item);
    if (m_observer) {
        m_observer(*item);
    }
}

// Uses the shared batch, so it must not be called while render is partway through collecting a
// run.
void RenderManager::drawAlone(const RenderInfo& item) {
    RenderInfo::BatchState state;
    if (!item.batchState(state)) {
        item.render();
        return;
    }
    item.beginBatch();
    item.addToBatch(g_batch);
    g_batch.draw(state.last_unit);
}

namespace {

// Appends the value's raw bytes, so it suits only plain values such as matrices and integers; for
// a type that owns memory it would record a pointer instead of the contents.
template <class T> void appendBytes(std::vector<unsigned char>& look, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    look.insert(look.end(), bytes, bytes + sizeof value);
}

} // namespace

bool RenderManager::showKeptBackground(RenderInfo& item) {
    // Only a viewport at the target's origin is the kept picture's 1:1 place.
    const int width = int(m_viewport.z);
    const int height = int(m_viewport.w);
    if (m_viewport.x != 0.0f || m_viewport.y != 0.0f) {
        return false;
    }
    m_background_look.clear();
    if (!item.appendLook(m_background_look)) {
        return false;
    }
    // The item's own bytes do not change when the camera moves or the viewport is resized. Without
    // these four values in the key, an old picture would still match and be shown in the wrong
    // place or size.
    appendBytes(m_background_look, m_projection);
    appendBytes(m_background_look, getViewMatrix());
    appendBytes(m_background_look, width);
    appendBytes(m_background_look, height);
    return m_background.show(m_background_look, width, height, [&item] { drawAlone(item); });
}

void RenderManager::render() {
    std::vector<QueueEntry>& entries = m_drawing->entries;
    // Serials differ within a queue, so no two entries compare equal and the unstable std::sort
    // still gives one fixed order.
    std::sort(entries.begin(), entries.end(), RenderInfoComp());
    // A frame past the bound is drawn in order while it stays within it; the rest is never drawn.
    std::size_t count = entries.size();
    if (pastScreensBound()) {
        const double allowed = m_screens_bound * double(m_viewport.z) * double(m_viewport.w);
        double pixels = 0.0;
        count = 0;
        const std::vector<double>& each = m_drawing->pixels;
        // Entries are sorted by now but the coverages are still in queue order, hence the lookup
        // by serial. With a bound of 64 and a 480 by 320 viewport, 9830400 pixels are allowed: 64
        // full-screen items fit exactly and the 65th ends the loop, even if smaller items follow
        // it.
        while (count < entries.size() && pixels + each[entries[count].serial] <= allowed) {
            pixels += each[entries[count].serial];
            ++count;
        }
        // Items cut off here never reach the drawn list, so this is their only way back to the
        // pool; it has to happen before resize drops the entries.
        for (std::size_t k = count; k < entries.size(); ++k) {
            entries[k].item->dequeue();
        }
        entries.resize(count);
    }

    // After the sort the front entry has the lowest priority, so this one test tells whether the
    // frame has a background. The clear is not limited by the viewport and also blackens the area
    // around it.
    if (!entries.empty() && entries.front().priority > g_background_priority) {
        ZD_GL(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
        ZD_GL(glClear(GL_COLOR_BUFFER_BIT));
    }
    ZD_GL(glViewport(int(m_viewport.x), int(m_viewport.y), int(m_viewport.z), int(m_viewport.w)));
    g_pass_projection = m_projection;
    opengl::Renderer::setProj(m_projection);
    // The view is read now, not at sync, so the camera's view has to stay put between the two
    // calls for the measured coverage to match what is drawn.
    opengl::Renderer::setModelview(getViewMatrix());

    ZD_GL(glDisable(GL_BLEND));
    // The counter keeps running across frames, so the frame's own calls are the difference taken
    // at the end, including those spent on the background.
    const unsigned long long calls_before = opengl::drawCallCount();
    bool blending = false;
    std::size_t i = 0;
    // The background is the one item below the line when a frame has one (a fading last background
    // lies above it, blended).
    if (count > 0 && entries[0].priority <= g_background_priority &&
        (count == 1 || entries[1].priority > g_background_priority) && showKeptBackground(*entries[0].item)) {
        // A copied background counts as drawn too: the observer sees it, and the next sync returns
        // it to its pool.
        drawn(entries[0].item);
        i = 1;
    }
    while (i < count) {
        const QueueEntry& entry = entries[i];
        // Priorities only rise along the sorted entries, so blending is switched on at most once
        // and never has to go off again within the loop.
        if (!blending && entry.priority > g_background_priority) {
            ZD_GL(glEnable(GL_BLEND));
            blending = true;
        }
        RenderInfo::BatchState state;
        if (!entry.item->batchState(state)) {
            entry.item->render();
            drawn(entry.item);
            ++i;
            continue;
        }
        // A run: the following items of the same state and the same side of the background line.
        std::size_t end = i + 1;
        // This state is not reset between items, so a batchState that returns true has to set each
        // field that tells its items apart.
        RenderInfo::BatchState next;
        while (end < count && (entries[end].priority > g_background_priority) == blending &&
               entries[end].item->batchState(next) && next == state) {
            // Of three entries at one priority with texture keys 9, 9 and 4, the first two can
            // share a run if their whole states match; the third differs in texture and starts the
            // next. An item that cannot be batched ends the run as well.
            ++end;
        }
        // Only the first item sets the renderer state, which is enough because the run's other
        // items compared equal to it.
        entry.item->beginBatch();
        for (std::size_t k = i; k < end; ++k) {
            entries[k].item->addToBatch(g_batch);
        }
        g_batch.draw(state.last_unit);
        // Reported only after the draw call, so the observer hears of a run's items together, once
        // all of them are on the target.
        for (std::size_t k = i; k < end; ++k) {
            drawn(entries[k].item);
        }
        i = end;
    }
    // A frame with no item above the background line would otherwise leave blending off; this way
    // GL_BLEND is on after each render.
    if (!blending) {
        ZD_GL(glEnable(GL_BLEND));
    }
    m_draw_calls = unsigned(opengl::drawCallCount() - calls_before);
    // The entries still point at items now in the drawn list. Left here, they would be returned
    // twice by the next sync, and the pool would then hand one item to two callers.
    entries.clear();
}

} // namespace zd2
