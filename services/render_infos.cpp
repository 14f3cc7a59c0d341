/*
 * Draws the items of the render queue. An item can draw itself through render, and the textured
 * quad kinds can also go into a shared batch: batchState tells whether that is possible and
 * describes the GL state needed, beginBatch sets that state, and addToBatch then writes the quad's
 * vertices. Both paths describe the same quad, texture and colour, so a change to one needs the
 * matching change in the other. Coverage hands the same geometry to a ScreenCoverage to be
 * measured instead of drawn.
 */
#include "services/render_infos.h"

#include "media/opengl/client_arrays.h"
#include "media/opengl/pixel_scale.h"
#include "media/opengl/quad_batch.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "platform/gl_check.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_circle.h"
#include "services/renderer_explosions.h"
#include "services/screen_coverage.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <climits>
#include <cmath>

namespace zd2 {

namespace {

const Vector2<float> kWholeWindow(0.0f, 0.0f);
const Vector2<float> kWholeSize(1.0f, 1.0f);

// Draws the unit quad with the current renderer under model.
void drawQuad(const Matrix4<float>& model, const Vector2<float>& origin, const Vector2<float>& size,
              float angle) {
    // The model is multiplied onto the current model-view, so a transform already in force still
    // applies, and the pop brings it back for the next item.
    opengl::Renderer::pushModelview();
    opengl::Renderer::multModelview(model);
    // The quad goes through whichever renderer is current, so callers bind and set up theirs
    // before calling drawQuad.
    opengl::curr_renderer->renderNormalizedQuad(origin, size, 0.0f, angle);
    opengl::Renderer::popModelview();
}

} // namespace

// A missing texture and a texture without an object share the key 0.
std::uint64_t sortKeyOf(const opengl::Texture* texture) {
    return texture != nullptr && texture->m_object != nullptr ? texture->m_object->m_id : 0;
}

// A missing texture or object counts as a single frame, which sends such items to the simple
// renderer. Two frames are the least that need blending.
bool isSingleFrame(const opengl::Texture* texture) {
    return texture == nullptr || texture->m_object == nullptr || texture->m_object->m_frames.size() <= 1;
}

namespace {

const Vector4<float> kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The state of the simple renderer showing `texture` (unit 0 at the texture's frame).
bool simpleState(const opengl::Texture* texture, RenderManager::RenderInfo::BatchState& state) {
    state.renderer = opengl::r_simple;
    // The object and frame are stored instead of the Texture, so two Textures showing the same
    // frame of one object give the same state.
    state.unit0 = texture != nullptr ? texture->m_object : nullptr;
    state.frame0 = texture != nullptr ? texture->m_frame : 0;
    state.last_unit = 0;
    // The fields are filled in even when the answer is false; they are of use only when the
    // renderer exists.
    return opengl::r_simple != nullptr;
}

// The state of a renderer that shows a texture's frame on unit 0 and its next frame on unit 1, blended
// by unit 1's constant.
void animatedState(const opengl::Renderer* renderer, const opengl::Texture* texture,
                   RenderManager::RenderInfo::BatchState& state) {
    state.renderer = renderer;
    state.last_unit = 1;
    if (texture == nullptr) {
        // Both units white; the constant is left as it was and blends white with white.
        return;
    }
    state.unit0 = texture->m_object;
    state.frame0 = texture->m_frame;
    state.unit1 = texture->m_object;
    state.frame1 = texture->m_next_frame;
    // Colour and alpha blend by the same amount: a blend of 0.25 gives the constant (0.25, 0.25,
    // 0.25, 0.25).
    for (float& c : state.constant) {
        c = texture->m_blend;
    }
}

void beginSimple(const opengl::Texture* texture) {
    opengl::RendererMgr::bindRenderer(opengl::r_simple);
    opengl::r_simple->setTexture(texture);
}

} // namespace

void SimpleRenderInfo::render() const {
    beginSimple(texture);
    opengl::r_simple->setColor(color);
    drawQuad(model, tex_origin, tex_size, tex_angle);
}

double SimpleRenderInfo::coverage(const ScreenCoverage& screen) const {
    return screen.quad(model);
}

// The placement test comes first, so a model the batch cannot take leaves the state untouched.
bool SimpleRenderInfo::batchState(BatchState& state) const {
    return opengl::QuadBatch::canPlace(model) && simpleState(texture, state);
}

// Sets no colour, because addToBatch writes the item's colour into its vertices. Items that differ
// only in colour therefore have the same batch state.
void SimpleRenderInfo::beginBatch() const {
    beginSimple(texture);
}

void SimpleRenderInfo::addToBatch(opengl::QuadBatch& batch) const {
    batch.addNormalizedQuad(model, tex_origin, tex_size, tex_angle, color);
}

// Collects the raw bytes of the values that decide the picture. A new field that changes the
// drawing has to be appended here too, or two different pictures would give the same bytes.
bool SimpleRenderInfo::appendLook(std::vector<unsigned char>& look) const {
    auto append = [&look](const auto& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        look.insert(look.end(), bytes, bytes + sizeof value);
    };
    append(model);
    append(color);
    append(tex_origin);
    append(tex_size);
    append(tex_angle);
    // Object ids are never reused, so a texture loaded again (maybe another picture) has another.
    append(sortKeyOf(texture));
    append(texture != nullptr ? texture->m_frame : 0);
    // A missing texture still appends a false here, as it appends zeros for the key and the frame,
    // so looks keep the same length and layout.
    append(texture != nullptr && texture->m_object != nullptr && texture->m_object->m_smooth);
    return true;
}

void AnimatedRenderInfo::render() const {
    if (isSingleFrame(texture)) {
        beginSimple(texture);
        // The simple renderer modulates by its colour, so white shows the texture unchanged.
        opengl::r_simple->setColor(kWhite);
    } else {
        opengl::RendererMgr::bindRenderer(opengl::r_smooth_animated_texture);
        opengl::r_smooth_animated_texture->setTexture(texture);
    }
    drawQuad(model, tex_origin, tex_size, tex_angle);
}

double AnimatedRenderInfo::coverage(const ScreenCoverage& screen) const {
    return screen.quad(model);
}

// Uses the same single-frame test as render and beginBatch. All three have to agree, or the state
// would name a renderer other than the one bound.
bool AnimatedRenderInfo::batchState(BatchState& state) const {
    if (!opengl::QuadBatch::canPlace(model)) {
        return false;
    }
    if (isSingleFrame(texture)) {
        return simpleState(texture, state);
    }
    animatedState(opengl::r_smooth_animated_texture, texture, state);
    return opengl::r_smooth_animated_texture != nullptr;
}

void AnimatedRenderInfo::beginBatch() const {
    if (isSingleFrame(texture)) {
        beginSimple(texture);
        return;
    }
    opengl::RendererMgr::bindRenderer(opengl::r_smooth_animated_texture);
    opengl::r_smooth_animated_texture->setTexture(texture);
}

void AnimatedRenderInfo::addToBatch(opengl::QuadBatch& batch) const {
    // The two-unit pass ignores the vertex colour; the simple one modulates by it.
    batch.addNormalizedQuad(model, tex_origin, tex_size, tex_angle, kWhite);
}

void BumpmappedRenderInfo::render() const {
    opengl::RendererMgr::bindRenderer(opengl::r_bump_dot3);
    opengl::r_bump_dot3->setTextures(texture, normal_map);
    opengl::r_bump_dot3->setColor(color);
    opengl::r_bump_dot3->setLocalLightVector(light);
    drawQuad(model, tex_origin, tex_size, tex_angle);
}

double BumpmappedRenderInfo::coverage(const ScreenCoverage& screen) const {
    return screen.quad(model);
}

bool BumpmappedRenderInfo::batchState(BatchState& state) const {
    // The batch needs the vertex-light renderer, while render uses r_bump_dot3; without the former
    // the item can still be drawn singly.
    if (!opengl::QuadBatch::canPlace(model) || opengl::r_bump_dot3_vertex_light == nullptr) {
        return false;
    }
    // The light travels with each quad's vertices; the surface colour is the run's.
    state.renderer = opengl::r_bump_dot3_vertex_light;
    // The normal map sits on unit 0 and the surface texture on unit 1, the reverse of the argument
    // order of setTextures.
    state.unit0 = normal_map != nullptr ? normal_map->m_object : nullptr;
    state.frame0 = normal_map != nullptr ? normal_map->m_frame : 0;
    state.unit1 = texture != nullptr ? texture->m_object : nullptr;
    state.frame1 = texture != nullptr ? texture->m_frame : 0;
    // The tinted colour is part of the state, so bump-mapped items of different tints have
    // different states, unlike simple items, whose colour is in the vertices.
    const Vector4<float> tinted = opengl::RendererBumpDOT3::tint(color);
    state.constant[0] = tinted.x;
    state.constant[1] = tinted.y;
    state.constant[2] = tinted.z;
    state.constant[3] = tinted.w;
    state.last_unit = 1;
    return true;
}

void BumpmappedRenderInfo::beginBatch() const {
    opengl::RendererMgr::bindRenderer(opengl::r_bump_dot3_vertex_light);
    opengl::r_bump_dot3_vertex_light->setTextures(texture, normal_map);
    opengl::r_bump_dot3_vertex_light->setSurfaceColor(opengl::RendererBumpDOT3::tint(color));
}

void BumpmappedRenderInfo::addToBatch(opengl::QuadBatch& batch) const {
    // The vertex colour slot carries the packed light direction here, so quads lit from different
    // sides can share a batch.
    batch.addNormalizedQuad(model, tex_origin, tex_size, tex_angle,
                            opengl::RendererBumpDOT3::packLightVector(light));
}

// The point size and attenuation last sent to GL, shared by all particle items to skip repeated
// calls. Other code that sets either value in GL would have to update these as well, or a needed
// call would be skipped.
float ParticleRenderInfo::m_last_size = 0.0f;
float ParticleRenderInfo::m_last_attenuation = 0.0f;

void ParticleRenderInfo::render() const {
    if (positions.empty()) {
        return;
    }
    opengl::RendererMgr::bindRenderer(opengl::r_simple);
    opengl::r_simple->setTexture(texture);
    // glTexEnvi acts on the active texture unit, so unit 0, which holds the sprite's texture, has
    // to be active before coordinate replacement is switched on.
    if (opengl::TextureUnit* unit0 = opengl::TextureMgr::getUnit(0)) {
        unit0->activate();
    }
    ZD_GL(glEnable(GL_POINT_SPRITE_OES));
    // Sprites take their texture coordinates from the point itself.
    ZD_GL(glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE));
    if (attenuation != m_last_attenuation) {
        // The constant, linear and quadratic terms. With the last two at 0 distance has no effect,
        // and a constant of 4 halves the size: 16 pixels become 16 / sqrt(4) = 8.
        const GLfloat terms[3] = {attenuation, 0.0f, 0.0f};
        ZD_GL(glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, terms));
        m_last_attenuation = attenuation;
    }
    // Sprite sizes are points; GL takes pixels.
    const float pixels = size * opengl::pixelsPerPoint();
    if (pixels != m_last_size) {
        ZD_GL(glPointSize(pixels));
        m_last_size = pixels;
    }
    // No texture-coordinate array may stay enabled from an earlier draw: GL would read it for every
    // point through a pointer that may no longer be valid.
    opengl::bindTexCoordPointer(1, nullptr, 0, opengl::TYPE_FLOAT, 0, 0);
    opengl::bindTexCoordPointer(0, nullptr, 0, opengl::TYPE_FLOAT, 0, 0);
    opengl::bindVertexPointer(positions.data(), 2, opengl::TYPE_FLOAT, 0, 0);
    // GL reads four floats here for each position drawn, so colors must hold at least as many
    // entries as positions.
    opengl::bindVertexColorPointer(colors.data(), 4, opengl::TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(GL_POINTS, 0, GLsizei(positions.size())));
    opengl::countDrawCall();
    // Both arrays belong to this item, so GL's pointers to them are dropped before the item can go
    // away; a later draw would otherwise read freed memory.
    opengl::bindVertexPointer(nullptr, 0, opengl::TYPE_FLOAT, 0, 0);
    opengl::bindVertexColorPointer(nullptr, 0, opengl::TYPE_FLOAT, 0, 0);
    ZD_GL(glDisable(GL_POINT_SPRITE_OES));
}

double ParticleRenderInfo::coverage(const ScreenCoverage& screen) const {
    // GL divides the size by the square root of the attenuation's constant term (the only one set).
    return screen.points(positions, size * opengl::pixelsPerPoint() / std::sqrt(attenuation));
}

namespace {

// The segments a ring is drawn with; 0 draws nothing.
int drawnSegments(float segments) {
    // A NaN or an out-of-range count cannot be converted to an int; such rings draw nothing.
    if (!(segments >= 1.0f)) {
        return 0;
    }
    // The fraction is cut off, so 12.9 gives 12 segments. The limit is applied while the count is
    // still a float, so 1e20 gives 4096 and never reaches the conversion to int.
    return segments >= float(kMaxCircleSegments) ? kMaxCircleSegments : int(segments);
}

} // namespace

void CircleRenderInfo::render() const {
    const int count = drawnSegments(segments);
    if (count == 0) {
        return;
    }
    // renderCircle replaces both matrices instead of multiplying onto the current ones as drawQuad
    // does, so the projection of the pass has to be handed over.
    renderCircle(centre, radius, thickness, color, count, RenderManager::passProjection(), model);
}

double CircleRenderInfo::coverage(const ScreenCoverage& screen) const {
    // A ring of no segments draws nothing, and is measured without the call.
    const int count = drawnSegments(segments);
    return count == 0 ? 0.0 : screen.ring(model, centre, radius, thickness, count);
}

void LineRenderInfo::render() const {
    opengl::RendererMgr::bindRenderer(opengl::r_lines);
    opengl::r_lines->setColor(color);
    opengl::r_lines->setWidth(width);
    const Vector2<float> points[2] = {from, to};
    opengl::Renderer::pushModelview();
    opengl::Renderer::multModelview(model);
    opengl::r_lines->renderLines(points, 2, false);
    opengl::Renderer::popModelview();
}

double LineRenderInfo::coverage(const ScreenCoverage& screen) const {
    // The item's width is in points but is measured in pixels: a width of 2 at 2 pixels per point
    // counts as 4.
    return screen.line(model, from, to, width * opengl::pixelsPerPoint());
}

void LineQuadRenderInfo::render() const {
    opengl::RendererMgr::bindRenderer(opengl::r_lines);
    opengl::r_lines->setColor(color);
    opengl::r_lines->setWidth(width);
    drawQuad(model, kWholeWindow, kWholeSize, 0.0f);
}

double LineQuadRenderInfo::coverage(const ScreenCoverage& screen) const {
    return screen.quadOutline(model, width * opengl::pixelsPerPoint());
}

void ExplosionRenderInfo::render() const {
    opengl::RendererMgr::bindRenderer(&r_explosions);
    r_explosions.setTexture(texture);
    // The texture keeps its own colours and the item sets just the opacity. In a batch the same
    // white and alpha travel in the vertices, so beginBatch leaves them out.
    ZD_GL(glColor4f(1.0f, 1.0f, 1.0f, alpha));
    drawQuad(model, kWholeWindow, kWholeSize, 0.0f);
}

double ExplosionRenderInfo::coverage(const ScreenCoverage& screen) const {
    return screen.quad(model);
}

bool ExplosionRenderInfo::batchState(BatchState& state) const {
    if (!opengl::QuadBatch::canPlace(model)) {
        return false;
    }
    // Unlike animated items, an explosion takes the two-unit state even when its texture has a
    // single frame. r_explosions is an object, not a pointer, so there is no null case to refuse.
    animatedState(&r_explosions, texture, state);
    return true;
}

void ExplosionRenderInfo::beginBatch() const {
    opengl::RendererMgr::bindRenderer(&r_explosions);
    r_explosions.setTexture(texture);
}

void ExplosionRenderInfo::addToBatch(opengl::QuadBatch& batch) const {
    batch.addNormalizedQuad(model, kWholeWindow, kWholeSize, 0.0f, Vector4<float>(1.0f, 1.0f, 1.0f, alpha));
}

GridRenderInfo::GridRenderInfo() {
    // Comes to -9998, just above the limit at or below which items are drawn unblended as
    // background.
    priority = g_background_priority + 2;
}

double GridRenderInfo::coverage(const ScreenCoverage&) const {
    // The developer's grid: a few one-pixel lines, one item a frame at most, whatever the level does.
    return 0.0;
}

void GridRenderInfo::render() const {
    struct Grid {
        std::vector<Vector2<float>> points;
        std::vector<Vector4<float>> colors;
    };
    // Built at the first draw and kept for the rest of the run, so a later change of g_game_size
    // does not alter the grid.
    static const Grid grid = [] {
        Grid g;
        const int w = g_game_size.x;
        const int h = g_game_size.y;
        // The extra line closes the far edge: a world of 960 x 640 with cells of 16 gets 61
        // columns and 41 rows, 204 points in all.
        const int columns = w / g_grid_size + 1;
        const int rows = h / g_grid_size + 1;
        const Vector4<float> middle(0.5f, 0.5f, 0.5f, 1.0f);
        const Vector4<float> other(0.25f, 0.25f, 0.25f, 1.0f);
        for (int i = 0; i < columns; ++i) {
            const float x = float(i * g_grid_size);
            g.points.push_back(Vector2<float>(x, 0.0f));
            g.points.push_back(Vector2<float>(x, float(h)));
            // With 61 columns the middle one is i = 30, at x = 480, half of 960.
            const Vector4<float>& c = i == columns / 2 ? middle : other;
            // Pushed twice, once for each end of the line, because points and colors are read in
            // parallel and must stay equally long.
            g.colors.push_back(c);
            g.colors.push_back(c);
        }
        for (int j = 0; j < rows; ++j) {
            const float y = float(j * g_grid_size);
            g.points.push_back(Vector2<float>(0.0f, y));
            g.points.push_back(Vector2<float>(float(w), y));
            const Vector4<float>& c = j == rows / 2 ? middle : other;
            g.colors.push_back(c);
            g.colors.push_back(c);
        }
        return g;
    }();

    opengl::RendererMgr::bindRenderer(opengl::r_lines);
    opengl::r_lines->setWidth(1.0f);
    opengl::Renderer::pushProj();
    opengl::Renderer::pushModelview();
    // renderLines is given just the points, so the colours are bound beforehand. They are unbound
    // right after it, or the next lines drawn would pick up the grid's colours.
    opengl::bindVertexColorPointer(grid.colors.data(), 4, opengl::TYPE_FLOAT, 0, 0);
    opengl::r_lines->renderLines(grid.points.data(), int(grid.points.size()), false);
    opengl::bindVertexColorPointer(nullptr, 0, opengl::TYPE_FLOAT, 0, 0);
    opengl::Renderer::popModelview();
    opengl::Renderer::popProj();
}

} // namespace zd2
