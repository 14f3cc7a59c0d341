#pragma once
// The pixels of the screen a drawing covers: what each item of the render queue asks the rasterizer to
// fill, clipped to the viewport as GL clips it. A level can draw a picture far larger than the screen
// and stack thousands of them; each layer then costs the renderer (llvmpipe's threads, or a GPU) a
// whole screen of blended pixels, work no clock of the game's threads sees. The render queue sums these
// figures over a frame to bound it. Where the exact figure would cost more than the drawing's own setup
// (rings, lines partly behind the eye) the figure is an upper bound. Plain arithmetic, no GL.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <vector>

namespace zd2 {

class ScreenCoverage {
public:
    /// Items drawn with this projection and view (the model-view is view * model) into the viewport
    /// (x, y, width, height in pixels).
    ScreenCoverage(const Matrix4<float>& projection, const Matrix4<float>& view,
                   const Vector4<float>& viewport);

    /// The viewport's pixels: one screen, the most any one quad, line or plain ring can cover.
    double screen() const { return m_width * m_height; }

    /// The unit quad around the origin (corners ±0.5) under the view and the model.
    double quad(const Matrix4<float>& model) const;
    /// The outline of that quad in lines `width` pixels wide.
    double quadOutline(const Matrix4<float>& model, float width) const;
    /// A line from `from` to `to` under the view and the model, `width` pixels wide.
    double line(const Matrix4<float>& model, const Vector2<float>& from, const Vector2<float>& to,
                float width) const;
    /// Square point sprites `size` pixels wide at game positions (under the view).
    double points(const std::vector<Vector2<float>>& positions, float size) const;
    /// A flat ring between radius - thickness and radius around `centre` of `segments` segments (none:
    /// nothing), under `model` in place of the view. A ring whose inner radius passes its centre is
    /// drawn as overlapping slivers, each filled: up to one screen per triangle.
    double ring(const Matrix4<float>& model, const Vector2<float>& centre, float radius, float thickness,
                int segments) const;

private:
    /// A point of model space in window pixels through `m` (projection, model-view); false when GL would
    /// divide by a w that is not positive, or the point is not finite.
    bool toWindow(const double* m, double x, double y, double& wx, double& wy) const;
    /// The projection times the view (or not) times the model, in doubles so that huge models stay
    /// finite: the entries of rows x, y, w and columns x, y, translation (what depth 0 reads), no others.
    void full(const Matrix4<float>& model, bool underView, double* out) const;
    /// A segment between window points clipped to the viewport, `width` pixels wide.
    double segment(double x0, double y0, double x1, double y1, double width) const;
    /// The part of the box [x0, x1] x [y0, y1] inside the viewport.
    double box(double x0, double y0, double x1, double y1) const;

    double m_projection_view[16];
    double m_projection[16];
    double m_x, m_y, m_width, m_height;
};

} // namespace zd2
