#pragma once

#include "platform/ui/affine_transform.h"
#include "platform/ui/color.h"
#include "platform/ui/damage_tracker.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <climits>
#include <functional>
#include <vector>

namespace platform::ui {

struct GradientLayer;
class View;

/// Draws view trees with OpenGL ES 1.1: every view is a few textured or coloured quads under the
/// view's transform (computed on the CPU), alpha-blended with premultiplied colours, clipped with the
/// scissor box. Needs a current GL context. Main thread only.
class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    /// Draws `root` (whose bounds are the screen) into the bound framebuffer of w×h pixels showing
    /// `points`; clears first to the root's background (black when clear).
    void render(View& root, int pixelWidth, int pixelHeight, Size points = {480, 320});
    /// Whether drawing `root` needs a stencil buffer, as far as the views show: some visible view clips
    /// to rounded bounds, or is not an upright rectangle on screen (and might clip). Only such frames
    /// are drawn into the compositor's own framebuffer (which has one) and copied; others go straight
    /// into the bound framebuffer, and are drawn again the first way should a clip want the stencil
    /// after all.
    static bool needsStencil(const View& root);

    /// Draws only what changed in `root` since the last call: the frame is kept in the compositor's
    /// own framebuffer, the damaged parts are drawn again there and the whole is copied into the bound
    /// framebuffer. When most of the screen changed, the frame is drawn whole as `render` does. False
    /// when nothing changed: nothing is drawn and the frame shown already is right.
    bool renderChanges(View& root, int pixelWidth, int pixelHeight, Size points = {480, 320});
    /// Whether the framebuffer bound when `renderChanges` runs keeps its pixels from one frame to the
    /// next (a window whose swap preserves the back buffer) and has a stencil buffer. Then the frame
    /// is kept there: the damage is drawn straight into it, with no framebuffer of the compositor's
    /// own and no copy of the whole frame.
    void setBoundFramebufferKeepsFrames(bool keeps) {
        m_boundKeepsFrames = keeps;
        m_keptFrame = false;
    }
    /// The next `renderChanges` draws everything (the window's pixels were replaced behind its back).
    void invalidateKeptFrame() { m_keptFrame = false; }
    /// The part of the screen (0..1) the last `renderChanges` drew again (for benchmarks).
    float lastDamagedFraction() const { return m_lastDamaged; }
    /// Where the last `renderChanges` drew (screen points, whole pixels): outside these rectangles the
    /// frame is the one before, so a window may be sent these parts alone.
    const std::vector<Rect>& lastDrawnRects() const { return m_drawnRects; }

    /// Whether `view` alone makes up everything `root` shows on a screen of `points`: visible, opaque
    /// and fully so, untransformed, covering the screen exactly, with no visible subview, border or
    /// gradient, and nothing visible drawn after it. The composite of such a view is its own content
    /// copied pixel for pixel, so the view may draw straight into the window instead.
    static bool showsAlone(const View& root, const View& view, Size points = {480, 320});

    /// Draws `view` and its subviews alone into an offscreen framebuffer of `size` points at `scale`
    /// pixels per point, with the view's top-left corner at the origin, and reads it back (upright).
    /// Null when framebuffers are not available.
    Image::Ptr snapshot(View& view, Size size = {480, 320}, int scale = 1);

    // Used by views' drawContent: coordinates are the view's bounds coordinates.
    const AffineTransform& transform() const { return m_transform; }
    /// Replaces the current transform (restore it after drawing).
    void setTransform(const AffineTransform& t) { m_transform = t; }
    void fillRect(const Rect& r, const Color& color, float alpha);
    void fillRoundedRect(const Rect& r, float radius, const Color& color, float alpha);
    /// Draws the image over `dst` (stretchable caps honoured); `tint` < 1 darkens it.
    void drawImage(const Image& image, const Rect& dst, float alpha, float tint = 1);
    /// Draws part `src` (image pixels) of the image over `dst`.
    void drawImagePart(const Image& image, const Rect& src, const Rect& dst, float alpha, float tint = 1);
    /// Repeats the image at its own size from the top-left of `area`, clipped to it.
    void drawTiledImage(const Image& image, const Rect& area, float alpha);
    /// Draws a GL texture over `dst`; `uv` in texture units; `flipV` for framebuffer textures; an
    /// `opaque` texture drawn at full alpha replaces the pixels under it (no blending).
    void drawTexture(unsigned texture, const Rect& dst, const Rect& uv, float alpha, bool flipV = false,
                     bool opaque = false);
    void drawGradient(const GradientLayer& gradient, float alpha);
    /// Restricts drawing to `r` (bounds coordinates) with rounded corners of `radius` until `popClip`.
    /// Axis-aligned square clips use the scissor box; rounded or rotated ones the stencil buffer of the
    /// compositor's own framebuffer (the bounding box when there is none).
    void pushClip(const Rect& r, float radius = 0);
    void popClip();

    /// Pixels per point of the frame being drawn (draw text and canvases at this scale).
    float pixelsPerPoint() const { return m_pixelsPerPoint; }
    /// Quads drawn by the last render (for benchmarks).
    int quadsDrawn() const { return m_quads; }
    /// Whether the last render went through the compositor's own framebuffer.
    bool usedOwnTarget() const { return m_usedOwnTarget; }
    /// How many views, from the first in the drawing order, the last `renderChanges` copied from its
    /// backdrop instead of drawing them (0 when it drew them all).
    int lastBackdropViews() const { return m_lastBackdropViews; }

private:
    void drawView(View& view, const AffineTransform& parent, float parentAlpha);
    /// The view's own drawing: background, drawRect picture, content, gradients, border.
    void drawOwn(View& view, const View::Presentation& p, const AffineTransform& mine, float alpha);
    /// One composite of `root`, through the own framebuffer when `withStencil` (and it can be made);
    /// false when a clip wanted the stencil but the frame was drawn without one.
    bool draw(View& root, int pixelWidth, int pixelHeight, Size points, bool withStencil);
    /// The root's background pattern, content and subviews under the current clips.
    void drawRoot(View& root);
    /// Draws the tracker's damage (the whole screen when `whole`) into the framebuffer that holds the
    /// last frame: the own one, then copied into the bound one, or the bound one when it keeps frames.
    void drawDamage(View& root, int pixelWidth, int pixelHeight, Size points, bool whole);
    void drawDamageRect(View& root, const Rect& r);
    /// Copies the own framebuffer into `framebuffer`, opaque.
    void copyTarget(unsigned framebuffer, int pixelWidth, int pixelHeight, Size points);
    /// The parts of `r` (screen points) outside what views drawn after `below` cover opaquely this
    /// frame, into `pieces`; false when that is `r` itself or too many pieces to be worth drawing apart.
    bool uncoveredParts(const Rect& r, int below, std::vector<Rect>& pieces) const;
    /// Runs `draw` once under each piece's scissor (the innermost clip's box for the while).
    void drawInPieces(const std::vector<Rect>& pieces, const std::function<void()>& draw);
    /// Adds a drawn area (screen points) to the view being measured.
    void noteDrawn(const Point* corners, int count);
    void quad(const Rect& dst, const Rect& uv, bool textured);
    /// Whether a shape with these corners (screen points) lies wholly outside the scissor box.
    bool outsideScissor(const Point* corners, int count) const;
    /// Whether a picture's part `src` (its pixels) drawn over `dst` under the current transform covers
    /// exactly as many window pixels as it has, on whole pixels.
    bool mapsTexelsOneToOne(const Rect& src, const Rect& dst) const;
    void applyScissor();
    void applyScissorBox(const Rect& r);
    std::vector<float> roundedShape(const Rect& r, float radius) const;
    void drawShape(const std::vector<float>& shape);
    struct Target {
        unsigned framebuffer = 0, texture = 0, stencil = 0;
        int width = 0, height = 0;
        void* context = nullptr;
        bool failed = false;
    };
    /// Gives `target` a colour texture and a stencil buffer of w×h pixels in the current context.
    static bool ensureTarget(Target& target, int w, int h);
    static void releaseTarget(Target& target);
    /// Keeps the backdrop in step with the tracker's list, every frame: drops it when a view it holds
    /// changed, and counts the frames the views before the first changed one have stayed the same.
    void checkBackdrop(int pixelWidth, int pixelHeight, Size points);
    /// Draws the backdrop again when those views have stayed the same a few frames and are more than
    /// it holds.
    void updateBackdrop(View& root, int pixelWidth, int pixelHeight, Size points);
    void beginDrawing(Size points, bool flipped);
    /// Has every view whose texture is older than what it last drew to the window draw it again.
    static void refreshStaleTextures();

    struct Clip {
        Rect box; ///< scissor box in points
        bool stencil = false;
        std::vector<float> shape; ///< transformed fan, for stencil clips
    };
    AffineTransform m_transform;
    std::vector<Clip> m_clips;
    bool m_stencil = false; ///< the bound framebuffer has a stencil buffer
    int m_stencilDepth = 0;
    // The compositor's own framebuffer (colour texture and stencil) that windows are drawn into.
    Target m_target;
    // The backdrop: the views that stay the same under the changing ones (a prefix of the drawing
    // order), drawn once into a texture of the window's size. Damage then costs one copy of it instead
    // of drawing every one of those views again.
    Target m_backdrop;
    int m_backdropViews = 0;        ///< the views it holds, from the first in the drawing order; 0: none
    Size m_backdropPoints;          ///< the screen it was drawn for
    int m_steadyViews = -1;         ///< the place of the first changed view in the last frames...
    int m_steadyFrames = 0;         ///< ...and for how many frames in a row it was there
    int m_drawFrom = 0;             ///< views before this place are not drawn (the backdrop shows them)
    int m_drawBelow = INT_MAX;      ///< views from this place on are not drawn (drawing the backdrop)
    bool m_unlistedView = false;    ///< a view the tracker did not list was met while drawing the backdrop
    bool m_backdropOccluded = false; ///< some view is hidden under one covering the screen
    int m_lastBackdropViews = 0;
    int m_pixelWidth = 480, m_pixelHeight = 320;
    float m_pixelsPerPoint = 1;
    bool m_flipped = false; ///< rendering into an offscreen framebuffer (rows bottom first)
    int m_quads = 0;
    bool m_usedOwnTarget = false;
    bool m_missedStencil = false; ///< a clip wanted the stencil the bound framebuffer lacks
    bool m_stencilUncleared = false; ///< the damaged part being drawn has not cleared its stencil yet
    // Drawing only what changed.
    DamageTracker m_tracker;
    bool m_keptFrame = false; ///< the framebuffer keeping frames holds what the tracker's last list drew
    bool m_boundKeepsFrames = false;
    void* m_keptContext = nullptr; ///< where the bound framebuffer kept the frame
    int m_keptWidth = 0, m_keptHeight = 0;
    bool m_tracking = false;  ///< views' drawn areas go to the tracker
    bool m_culling = false;   ///< unchanged views outside m_damageRect are left out
    Rect m_damageRect;
    bool m_measuring = false; ///< quads add to m_drawnBox
    Rect m_drawnBox;
    float m_lastDamaged = 0;
    std::vector<Rect> m_drawnRects;
};

} // namespace platform::ui
