/*
 * Gathers textured quads as triangles already placed on the CPU and draws them with one GL call.
 * addNormalizedQuad takes corners from makeQuad, transforms them and appends their vertices; draw
 * points the client arrays into that vector, draws, switches the arrays off and empties it. The
 * draw call counter kept here is shared with the other draw helpers, which advance it through
 * countDrawCall.
 */
#include "media/opengl/quad_batch.h"

#include "media/opengl/client_arrays.h"
#include "media/opengl/renderer.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <cstddef>

namespace opengl {

namespace {

unsigned long long g_draw_calls = 0;

} // namespace

unsigned long long drawCallCount() {
    return g_draw_calls;
}

void resetDrawCallCount() {
    g_draw_calls = 0;
}

void countDrawCall() {
    ++g_draw_calls;
}

bool QuadBatch::canPlace(const Matrix4<float>& model) {
    // Elements 12 to 15 are the bottom row of a row-major matrix. Any other bottom row could need
    // a divide by w, which addNormalizedQuad does not do.
    return model.m[12] == 0.0f && model.m[13] == 0.0f && model.m[14] == 0.0f && model.m[15] == 1.0f;
}

void QuadBatch::addNormalizedQuad(const Matrix4<float>& model, const Vector2<float>& tex_origin,
                                  const Vector2<float>& tex_size, float angle, const Vector4<float>& color) {
    // The same corners and texture coordinates as the single quad, so a batched quad covers the same
    // pixels with the same texels.
    const QuadArrays q = makeQuad(Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), tex_origin, tex_size,
                                  0.0f, angle);
    const float* m = model.m;
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const float x = q.positions[3 * i];
        const float y = q.positions[3 * i + 1];
        const float z = q.positions[3 * i + 2];
        // Each row is multiplied by (x, y, z, 1), so m[3], m[7] and m[11] are the translation: an
        // unrotated, unscaled model with m[3] = 10 moves the corner at x = -0.5 to 9.5.
        corners[i] = Vertex{m[0] * x + m[1] * y + m[2] * z + m[3],
                            m[4] * x + m[5] * y + m[6] * z + m[7],
                            m[8] * x + m[9] * y + m[10] * z + m[11],
                            q.tex[2 * i],
                            q.tex[2 * i + 1],
                            color.x,
                            color.y,
                            color.z,
                            color.w};
    }
    // GL_TRIANGLES shares no vertices between triangles, so corners 0 and 2, the ends of the
    // diagonal, are stored twice.
    const int order[kVerticesPerQuad] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        m_vertices.push_back(corners[i]);
    }
}

void QuadBatch::draw(unsigned last_unit) {
    if (m_vertices.empty()) {
        return;
    }
    // Nine floats make a stride of 36 bytes, with u at offset 12 and r at offset 20.
    const int stride = int(sizeof(Vertex));
    const Vertex* data = m_vertices.data();
    bindVertexPointer(data, 3, TYPE_FLOAT, stride, int(offsetof(Vertex, x)));
    for (unsigned unit = 0; unit <= last_unit; ++unit) {
        bindTexCoordPointer(unit, data, 2, TYPE_FLOAT, stride, int(offsetof(Vertex, u)));
    }
    bindVertexColorPointer(data, 4, TYPE_FLOAT, stride, int(offsetof(Vertex, r)));
    ZD_GL(glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size())));
    countDrawCall();
    // The arrays point into this batch, which the next frame refills: switched off, no later draw
    // reads them.
    bindVertexColorPointer(nullptr, 0, TYPE_FLOAT, 0, 0);
    releaseDrawArrays(last_unit);
    m_vertices.clear();
}

} // namespace opengl
