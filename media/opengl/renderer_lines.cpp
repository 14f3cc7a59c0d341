/*
 * Draws untextured lines and quad outlines in the current GL colour. passBegin makes texture unit
 * 0 output the primary colour, after which the draw methods point the vertex array at their
 * points, draw and switch the arrays off again. setColor and setWidth change GL state directly, so
 * they must be called before the draw they are meant for.
 */
#include "media/opengl/renderer_lines.h"

#include "media/opengl/pixel_scale.h"
#include "media/opengl/quad_batch.h"

#include "media/opengl/client_arrays.h"
#include "platform/gl_check.h"
#include "media/opengl/texture_mgr.h"

namespace opengl {

namespace {

void drawLines(const float* points, int components, int count, bool strip) {
    if (points == nullptr || count <= 0) {
        return;
    }
    bindVertexPointer(points, components, TYPE_FLOAT, 0, 0);
    // An array left on for unit 0 would also be read for `count` vertices, from wherever it last
    // pointed.
    bindTexCoordPointer(0, nullptr, 0, TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(strip ? GL_LINE_STRIP : GL_LINES, 0, count));
    countDrawCall();
    // The caller's points may not outlive the call.
    releaseDrawArrays(0);
}

} // namespace

void RendererLines::passBegin() {
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    // Without unit 0 the pass sets no state at all.
    if (unit0 == nullptr) {
        return;
    }
    unit0->setCombineMode(COMBINE_BOTH, MODE_REPLACE);
    unit0->setCombineSource(COMBINE_BOTH, 0, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit0->setCombineSource(COMBINE_BOTH, 1, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit0->bind(nullptr, nullptr);
    if (TextureUnit* unit1 = TextureMgr::getUnit(1)) {
        unit1->bind(nullptr, nullptr);
    }
}

// The combine state is left as it is, so the next renderer's passBegin has to set what it needs.
void RendererLines::passEnd() {}

void RendererLines::renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                               const Vector2<float>& tex_origin, const Vector2<float>& tex_size,
                               const float& z, const float& angle) {
    const QuadArrays q = makeQuad(center, size, tex_origin, tex_size, z, angle);
    bindVertexPointer(q.positions, 3, TYPE_FLOAT, 0, 0);
    bindTexCoordPointer(0, q.tex, 2, TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(GL_LINE_LOOP, 0, 4));
    countDrawCall();
    releaseDrawArrays(0);
}

void RendererLines::renderLines(const Vector2<float>* points, int count, bool strip) {
    // Reads the points as one flat float array. With stride 0 GL expects them tightly packed, so
    // Vector2 must be just two floats, 8 bytes from one point to the next.
    drawLines(points != nullptr ? &points->x : nullptr, 2, count, strip);
}

void RendererLines::renderLines(const Vector3<float>* points, int count, bool strip) {
    drawLines(points != nullptr ? &points->x : nullptr, 3, count, strip);
}

void RendererLines::setColor(const Vector4<float>& color) {
    ZD_GL(glColor4f(color.x, color.y, color.z, color.w));
}

void RendererLines::setWidth(float width) {
    ZD_GL(glLineWidth(width * pixelsPerPoint()));
}

} // namespace opengl
