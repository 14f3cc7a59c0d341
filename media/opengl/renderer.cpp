/*
 * Builds quads on the CPU, draws them through client arrays and wraps the GL matrix stacks.
 * renderQuad points the arrays at the local result of makeQuad, draws it as a fan and calls
 * releaseDrawArrays before that result goes out of scope; renderNormalizedQuad takes the same path
 * with a unit quad. The matrix helpers select their stack first and leave it selected, so code
 * that calls GL matrix functions directly must set the mode itself.
 */
#include "media/opengl/renderer.h"

#include "media/opengl/quad_batch.h"
#include "media/opengl/client_arrays.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <cmath>

namespace opengl {

QuadArrays makeQuad(const Vector2<float>& center, const Vector2<float>& size,
                    const Vector2<float>& tex_origin, const Vector2<float>& tex_size, float z, float angle) {
    const Vector2<float>& o = tex_origin;
    const Vector2<float>& s = tex_size;
    QuadArrays q{{}, {o.x, o.y, o.x + s.x, o.y, o.x + s.x, o.y + s.y, o.x, o.y + s.y}};
    // The turn is about (0, 0), not the middle of the texture window: a quarter turn takes (1, 0)
    // to about (0, 1). An angle of zero leaves the coordinates exactly as given.
    if (angle != 0.0f) {
        const float c = std::cos(angle);
        const float sn = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            // Both values are read before either is overwritten, since each result needs the old
            // pair.
            const float u = q.tex[2 * i];
            const float v = q.tex[2 * i + 1];
            q.tex[2 * i] = u * c - v * sn;
            q.tex[2 * i + 1] = u * sn + v * c;
        }
    }
    // Center (10, 20) and size (4, 2) give h = (2, 1) and the corners (8, 19), (12, 19), (12, 21),
    // (8, 21), in the same order as the texture coordinates.
    const Vector2<float> h = size * 0.5f;
    const float positions[12] = {center.x - h.x, center.y - h.y, z, center.x + h.x, center.y - h.y, z,
                                 center.x + h.x, center.y + h.y, z, center.x - h.x, center.y + h.y, z};
    for (int i = 0; i < 12; ++i) {
        q.positions[i] = positions[i];
    }
    return q;
}

void releaseDrawArrays(unsigned last_unit) {
    bindVertexPointer(nullptr, 0, TYPE_FLOAT, 0, 0);
    // Counts down so that unit 0 is handled last and stays client-active. Testing before
    // decrementing lets the unsigned index reach 0 and still stop: last_unit = 1 visits 1, then 0.
    for (unsigned unit = last_unit + 1; unit-- > 0;) {
        bindTexCoordPointer(unit, nullptr, 0, TYPE_FLOAT, 0, 0);
    }
}

void Renderer::renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                          const Vector2<float>& tex_origin, const Vector2<float>& tex_size, const float& z,
                          const float& angle) {
    const QuadArrays q = makeQuad(center, size, tex_origin, tex_size, z, angle);
    bindVertexPointer(q.positions, 3, TYPE_FLOAT, 0, 0);
    bindTexCoordPointer(0, q.tex, 2, TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    countDrawCall();
    // The arrays point into this frame's stack: switched off, a later draw cannot read them.
    releaseDrawArrays(0);
}

void Renderer::renderNormalizedQuad(const Vector2<float>& tex_origin, const Vector2<float>& tex_size,
                                    const float& z, const float& angle) {
    renderQuad(Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), tex_origin, tex_size, z, angle);
}

void Renderer::pushModelview() {
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    ZD_GL(glPushMatrix());
}

void Renderer::popModelview() {
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    ZD_GL(glPopMatrix());
}

void Renderer::pushProj() {
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glPushMatrix());
}

void Renderer::popProj() {
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glPopMatrix());
}

void Renderer::setModelview(const Matrix4<float>& m) {
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    // The matrices are row-major and GL reads columns, so the transpose moves the translation from
    // elements 3, 7 and 11 to 12, 13 and 14. The temporary lives until the GL call has returned.
    ZD_GL(glLoadMatrixf(m.transposed().data()));
}

void Renderer::setProj(const Matrix4<float>& m) {
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glLoadMatrixf(m.transposed().data()));
}

void Renderer::multModelview(const Matrix4<float>& m) {
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    // GL multiplies on the right, so m acts on the vertices before the transform already on the
    // stack.
    ZD_GL(glMultMatrixf(m.transposed().data()));
}

} // namespace opengl
