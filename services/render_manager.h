#pragma once
// The render queue: during the game update the level objects, the HUD and the effects describe what
// they want drawn as small pooled items; sync hands the filled queue over and render draws it in
// ascending priority, items of equal priority grouped by texture and otherwise in queue order, so a
// frame is reproducible. Items at or below g_background_priority are drawn first without blending; a
// lone background that stays the same from frame to frame is copied from a kept picture of it.
// Neighbours in that order that are textured quads of one renderer state (same renderer, textures and
// frames, blending) are drawn with one draw call, their corners placed on the CPU.
// Every argument is copied at queue time except texture pointers: a texture must stay alive until the
// render that draws it. Main thread only.
// A frame may ask to draw at most so many screens' worth of pixels (each item's covered area, clipped to
// the viewport, summed): past the bound, render draws the frame only up to it and the game ends the
// level, whose drawing would otherwise keep the renderer's threads busy for seconds a frame.

#include "core/event.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "core/vector4.h"
#include "media/opengl/kept_background.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace opengl {
class QuadBatch;
class Renderer;
class Texture;
class TextureObject;
} // namespace opengl

namespace zd2 {

struct Particle;
class ScreenCoverage;

class RenderManager {
public:
    /// Base of every queued item. Items are pooled per kind and never freed while the program runs.
    class RenderInfo {
    public:
        virtual ~RenderInfo() = default;
        /// Draws the item with the pass's projection and view already loaded.
        virtual void render() const = 0;
        /// Returns the item to its kind's pool.
        virtual void dequeue() = 0;
        /// Tie-break key within one priority: the id of the shared texture object drawn; 0 for none.
        virtual std::uint64_t getSortTexture() const { return 0; }
        /// The pixels of the viewport the item's drawing covers.
        virtual double coverage(const ScreenCoverage& screen) const = 0;

        /// The renderer state a textured quad is drawn with. Neighbours in the drawing order with equal
        /// states are drawn together, with one draw call.
        struct BatchState {
            const opengl::Renderer* renderer = nullptr;
            const opengl::TextureObject* unit0 = nullptr; ///< null: the white built-in
            int frame0 = 0;
            const opengl::TextureObject* unit1 = nullptr;
            int frame1 = 0;
            float constant[4] = {0, 0, 0, 0}; ///< the combiner constant the pass depends on
            unsigned last_unit = 0;           ///< texture units with coordinates, minus one

            bool operator==(const BatchState& o) const;
        };
        /// False for items drawn on their own; otherwise fills `state`.
        virtual bool batchState(BatchState& /*state*/) const { return false; }
        /// Makes the state current: the renderer, its textures and constants (first item of a run).
        virtual void beginBatch() const {}
        /// Adds the item's quad to the run's batch.
        virtual void addToBatch(opengl::QuadBatch& /*batch*/) const {}
        /// Appends the bytes of everything that decides the item's pixels under a given projection and
        /// view, so that a picture of it can be kept and reused; false for items that cannot be kept.
        virtual bool appendLook(std::vector<unsigned char>& /*look*/) const { return false; }

        int priority = 0; ///< lower is drawn first
    };

    /// One queued item with its order keys. Kept small: sorting moves it about.
    struct QueueEntry {
        int priority;
        std::uint64_t sort_texture; ///< texture object id, 0 for none
        std::uint64_t serial;       ///< place in its queue, so equal keys keep queue order
        RenderInfo* item;
    };

    /// Draw order: lower priority first; within a priority items of one texture together, the higher
    /// texture object id first (no texture last), so that a frame draws the same on every launch; then
    /// queue order.
    struct RenderInfoComp {
        bool operator()(const QueueEntry& a, const QueueEntry& b) const {
            if (a.priority != b.priority) {
                return a.priority < b.priority;
            }
            if (a.sort_texture != b.sort_texture) {
                return a.sort_texture > b.sort_texture;
            }
            return a.serial < b.serial;
        }
    };

    /// Called with every item right after it was drawn (tests and debugging tools record frames).
    using DrawObserver = std::function<void(const RenderInfo& item)>;

    RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    /// A textured quad on the simple renderer: the unit quad (centre 0, side 1) under the model matrix,
    /// showing the texture window (origin, size) turned by angle radians, modulated by the colour. A null
    /// texture draws white.
    void queueSimple(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                     const Vector4<float>& color, const Vector2<float>& tex_origin,
                     const Vector2<float>& tex_size, float tex_angle);
    /// As queueSimple without colour, the texture's current frame blended toward its next.
    void queueAnimated(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                       const Vector2<float>& tex_origin, const Vector2<float>& tex_size, float tex_angle);
    /// A DOT3 bump-mapped quad; light is the direction toward the light in the quad's texture frame.
    void queueBumpmapped(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                         const opengl::Texture* normal_map, const Vector3<float>& light,
                         const Vector4<float>& color, const Vector2<float>& tex_origin,
                         const Vector2<float>& tex_size, float tex_angle);
    /// Point sprites of size point_size points at the positions and colours of the indexed particles
    /// (copied now), in game coordinates; the point size is divided by sqrt(attenuation).
    void queueParticles(int priority, const std::vector<unsigned short>& indices, const Particle* particles,
                        float attenuation, float point_size, const opengl::Texture* texture);
    /// A flat ring between radius - thickness and radius around the centre, of `segments` segments; the
    /// model matrix replaces the model-view while it is drawn (pass the view matrix for a centre in
    /// game pixels).
    void queueCircle(int priority, const Matrix4<float>& model, const Vector2<float>& centre, float radius,
                     const Vector4<float>& color, float thickness, float segments);
    /// One line segment under the model matrix; width in points.
    void queueLine(int priority, const Matrix4<float>& model, const Vector2<float>& from,
                   const Vector2<float>& to, const Vector4<float>& color, float width);
    /// The outline of the unit square (corners ±0.5) under the model matrix; width in points.
    void queueLineQuad(int priority, const Matrix4<float>& model, const Vector4<float>& color, float width);
    /// One explosion layer at the texture's current frames, its alpha scaled by `alpha`.
    void queueExplosion(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                        float alpha);

    /// Ends a frame's preparation: returns the items drawn last to their pools (and those of a frame
    /// handed over but never drawn), hands the filled queue over for drawing, queues the debug grid for
    /// the next frame when it is on, captures the projection and viewport, and measures the screens'
    /// worth the frame asks to draw.
    void sync();
    /// Draws the queue handed over by the last sync. Clears the frame to black first unless the frame
    /// has a background item (or no item at all). A frame past the bound of screens is drawn in order
    /// only while its items stay within the bound; the rest go back to their pools undrawn.
    void render();

    /// Returns every queued and drawn item to its pool without drawing it: queued items point at
    /// textures of level objects, which a cleared level has released.
    void clear();

    /// Items waiting in the queue being filled.
    std::size_t queuedCount() const;
    /// The items drawn by the last render, in drawing order.
    const std::vector<RenderInfo*>& drawnItems() const { return m_drawn; }
    /// The projection captured by the last sync.
    const Matrix4<float>& getProjection() const { return m_projection; }
    const Vector4<float>& getViewport() const { return m_viewport; }
    void setDrawObserver(DrawObserver observer) { m_observer = std::move(observer); }
    /// Draw calls made by the last render.
    unsigned drawCalls() const { return m_draw_calls; }
    /// Whether the last render copied the background from the picture kept of it instead of drawing it.
    bool backgroundCopied() const { return m_background.copied(); }

    /// The most screens' worth of pixels a frame of the game may draw. The busiest shipped level and
    /// benchmark scene ask for a few (docs/performance.md); a level that stacks thousands of pictures
    /// the size of the screen asks for thousands.
    static constexpr double kDefaultScreensBound = 64.0;
    /// The bound in force; tests lower it.
    void setScreensBound(double screens) { m_screens_bound = screens; }
    double screensBound() const { return m_screens_bound; }
    /// Screens' worth of pixels the frame handed over by the last sync asks to draw (0 after a clear).
    double frameScreens() const { return m_frame_screens; }
    /// Whether that frame asks for more than the bound: it is drawn only up to it, and the level ends.
    bool pastScreensBound() const { return m_frame_screens > m_screens_bound; }
    /// "the level asked to draw more than N screens' worth in one frame"
    const char* screensBoundMessage() const;
    /// The most screens' worth of one frame since resetPeakScreens.
    double peakScreens() const { return m_peak_screens; }
    void resetPeakScreens() { m_peak_screens = 0.0; }

    /// The projection of the pass being drawn: circles load it themselves.
    static const Matrix4<float>& passProjection();

private:
    struct Queue {
        std::vector<QueueEntry> entries;
        /// Each item's coverage in queue order (by serial), measured when the queue is handed over.
        std::vector<double> pixels;
    };

    /// Queues an item; `sort_texture` is its getSortTexture(), which the queuing call knows without a
    /// call through the item.
    void push(RenderInfo* item, std::uint64_t sort_texture);
    /// Measures the coverage of every item handed over for drawing and of the frame.
    void measure();
    void drawn(RenderInfo* item);
    /// Draws one item as the drawing loop would, as a run of its own when it can be batched.
    static void drawAlone(const RenderInfo& item);
    /// Puts the frame's only unblended item, the background, in place from its kept picture when its
    /// look is steady; false when the drawing loop must draw it.
    bool showKeptBackground(RenderInfo& item);

    Queue m_queue1;
    Queue m_queue2;
    Queue* m_filling;
    Queue* m_drawing;
    std::vector<RenderInfo*> m_drawn;
    Matrix4<float> m_projection;
    Vector4<float> m_viewport;
    DrawObserver m_observer;
    unsigned m_draw_calls = 0;
    opengl::KeptBackground m_background;
    opengl::KeptBackground::Key m_background_look; ///< reused, so a frame allocates nothing
    double m_screens_bound = kDefaultScreensBound;
    double m_frame_screens = 0.0;
    double m_peak_screens = 0.0;
};

/// The game's render queue.
extern RenderManager g_render_mgr;
/// Debug grid over the game world, switched by publishing "showGrid" with a text ("1" on, "0" off).
extern evt::AutoSwitch g_show_gridlines;

} // namespace zd2
