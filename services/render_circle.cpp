/*
 * Draws flat rings from triangles computed on the CPU. renderCircle has buildRingVertices fill a
 * scratch vector, points GL at that memory and draws at once, so the vector must stay unchanged
 * between binding and drawing. The scratch is shared by all calls, which therefore must not
 * overlap.
 */
#include "services/render_circle.h"

#include "media/opengl/quad_batch.h"
#include "media/opengl/client_arrays.h"
#include "platform/gl_check.h"
#include "media/opengl/renderer_mgr.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cmath>

namespace zd2 {

void buildRingVertices(std::vector<Vector2<float>>& out, float radius, float thickness, int segments) {
    out.clear();
    if (segments <= 0) {
        return;
    }
    segments = std::min(segments, kMaxCircleSegments);
    out.reserve(std::size_t(segments) * 6);
    // The full turn divided evenly: 4 segments give steps of about 1.5708 (90 degrees) and 4 * 6 =
    // 24 points.
    const float step = 6.2831855f / float(segments);
    // A thickness equal to the radius gives an inner radius of 0, which makes the ring a full
    // disc.
    const float inner = radius - thickness;
    // Each corner is rotated from the x axis directly, so no error builds up around the ring.
    auto at = [](float r, float angle) { return Vector2<float>(r * std::cos(angle), r * std::sin(angle)); };
    for (int k = 0; k < segments; ++k) {
        const float a0 = float(k) * step;
        const float a1 = a0 + step;
        const Vector2<float> outer0 = at(radius, a0);
        const Vector2<float> inner0 = at(inner, a0);
        const Vector2<float> inner1 = at(inner, a1);
        const Vector2<float> outer1 = at(radius, a1);
        out.push_back(outer0);
        out.push_back(inner0);
        out.push_back(inner1);
        out.push_back(inner1);
        out.push_back(outer1);
        out.push_back(outer0);
    }
}

void renderCircle(const Vector2<float>& centre, float radius, float thickness, const Vector4<float>& color,
                  int segments, const Matrix4<float>& projection, const Matrix4<float>& model) {
    if (segments <= 0) {
        return;
    }
    // Rings are drawn every frame; the scratch keeps its capacity so drawing them allocates nothing.
    static std::vector<Vector2<float>> points;
    buildRingVertices(points, radius, thickness, segments);

    opengl::RendererMgr::bindRenderer(opengl::r_simple);
    opengl::r_simple->setTexture(nullptr);
    opengl::r_simple->setColor(color);
    opengl::Renderer::pushProj();
    opengl::Renderer::pushModelview();
    opengl::Renderer::setProj(projection);
    // The translation stands to the right of the model, so the centre is in the model's own
    // coordinates and is scaled and turned with it.
    opengl::Renderer::setModelview(model * Matrix4<float>::translation(centre.x, centre.y, 0.0f));
    opengl::bindVertexPointer(points.data(), 2, opengl::TYPE_FLOAT, 0, 0);
    // The ring is untextured, so the positions can double as texture coordinates; the array has an
    // entry for every vertex drawn.
    opengl::bindTexCoordPointer(0, points.data(), 2, opengl::TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(GL_TRIANGLES, 0, GLsizei(points.size())));
    opengl::countDrawCall();
    opengl::releaseDrawArrays(0);
    opengl::Renderer::popProj();
    opengl::Renderer::popModelview();
}

} // namespace zd2
