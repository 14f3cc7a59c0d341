#include "services/screen_coverage.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// a * b for matrices stored by rows, in doubles.
void multiply(const double* a, const double* b, double* out) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += a[i * 4 + k] * b[k * 4 + j];
            }
            out[i * 4 + j] = s;
        }
    }
}

void widen(const Matrix4<float>& m, double* out) {
    for (int i = 0; i < 16; ++i) {
        out[i] = double(m.m[i]);
    }
}

struct Point {
    double x, y;
};

// Keeps the part of a convex polygon on the inner side of one edge of the viewport (Sutherland-Hodgman).
// `inside` answers how far a point lies inside (positive: inside); `count` is updated.
template <class Inside> int clipEdge(const Point* in, int count, Point* out, Inside inside) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % count];
        const double da = inside(a);
        const double db = inside(b);
        if (da >= 0.0) {
            out[n++] = a;
        }
        if ((da >= 0.0) != (db >= 0.0)) {
            const double t = da / (da - db);
            out[n++] = Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
    }
    return n;
}

double polygonArea(const Point* p, int count) {
    double twice = 0.0;
    for (int i = 0; i < count; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

} // namespace

ScreenCoverage::ScreenCoverage(const Matrix4<float>& projection, const Matrix4<float>& view,
                               const Vector4<float>& viewport)
    : m_x(viewport.x), m_y(viewport.y), m_width(std::max(double(viewport.z), 0.0)),
      m_height(std::max(double(viewport.w), 0.0)) {
    double v[16];
    widen(projection, m_projection);
    widen(view, v);
    multiply(m_projection, v, m_projection_view);
}

void ScreenCoverage::full(const Matrix4<float>& model, bool underView, double* out) const {
    // Only rows x, y and w and columns x, y and the translation are ever read: everything drawn lies at
    // depth 0 of its model.
    const double* left = underView ? m_projection_view : m_projection;
    for (int i : {0, 1, 3}) {
        for (int j : {0, 1, 3}) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += left[i * 4 + k] * double(model.m[k * 4 + j]);
            }
            out[i * 4 + j] = s;
        }
    }
}

bool ScreenCoverage::toWindow(const double* m, double x, double y, double& wx, double& wy) const {
    const double cx = m[0] * x + m[1] * y + m[3];
    const double cy = m[4] * x + m[5] * y + m[7];
    const double cw = m[12] * x + m[13] * y + m[15];
    if (!(cw > 0.0)) {
        return false;
    }
    wx = m_x + (cx / cw + 1.0) * m_width / 2.0;
    wy = m_y + (cy / cw + 1.0) * m_height / 2.0;
    return std::isfinite(wx) && std::isfinite(wy);
}

double ScreenCoverage::box(double x0, double y0, double x1, double y1) const {
    const double w = std::min(x1, m_x + m_width) - std::max(x0, m_x);
    const double h = std::min(y1, m_y + m_height) - std::max(y0, m_y);
    // NaN compares false: nothing.
    return w > 0.0 && h > 0.0 ? w * h : 0.0;
}

double ScreenCoverage::quad(const Matrix4<float>& model) const {
    double m[16];
    full(model, true, m);
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    // Four corners and at most one more per edge of the viewport.
    Point a[8];
    Point b[8];
    for (int i = 0; i < 4; ++i) {
        if (!toWindow(m, corners[i][0], corners[i][1], a[i].x, a[i].y)) {
            // Partly behind the eye or past every number: GL clips it, to at most the screen.
            return screen();
        }
    }
    const double left = m_x, bottom = m_y, right = m_x + m_width, top = m_y + m_height;
    int n = clipEdge(a, 4, b, [left](const Point& p) { return p.x - left; });
    n = clipEdge(b, n, a, [right](const Point& p) { return right - p.x; });
    n = clipEdge(a, n, b, [bottom](const Point& p) { return p.y - bottom; });
    n = clipEdge(b, n, a, [top](const Point& p) { return top - p.y; });
    // Under an affine model (or one whose w stays positive) the quad stays convex, so the clipped
    // polygon's area is the pixels it covers.
    return std::min(polygonArea(a, n), screen());
}

double ScreenCoverage::segment(double x0, double y0, double x1, double y1, double width) const {
    // GL draws a line at least one pixel wide.
    if (!(width >= 1.0)) {
        width = 1.0;
    }
    // Liang-Barsky: the part of the segment inside the viewport.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - m_x, m_x + m_width - x0, y0 - m_y, m_y + m_height - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return 0.0;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (!(t1 > t0)) {
        return 0.0;
    }
    const double length = std::hypot(dx, dy) * (t1 - t0);
    // A line of no length fills nothing however wide; an infinite width would make it NaN.
    if (!(length > 0.0)) {
        return 0.0;
    }
    return std::min(length * width, screen());
}

double ScreenCoverage::line(const Matrix4<float>& model, const Vector2<float>& from, const Vector2<float>& to,
                            float width) const {
    double m[16];
    full(model, true, m);
    double x0, y0, x1, y1;
    if (!toWindow(m, from.x, from.y, x0, y0) || !toWindow(m, to.x, to.y, x1, y1)) {
        // Clipped by GL somewhere: at most the viewport's diagonal.
        return segment(m_x, m_y, m_x + m_width, m_y + m_height, width);
    }
    return segment(x0, y0, x1, y1, width);
}

double ScreenCoverage::quadOutline(const Matrix4<float>& model, float width) const {
    double m[16];
    full(model, true, m);
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    Point p[4];
    for (int i = 0; i < 4; ++i) {
        if (!toWindow(m, corners[i][0], corners[i][1], p[i].x, p[i].y)) {
            return std::min(4.0 * segment(m_x, m_y, m_x + m_width, m_y + m_height, width), screen());
        }
    }
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % 4];
        sum += segment(a.x, a.y, b.x, b.y, width);
    }
    return std::min(sum, screen());
}

double ScreenCoverage::points(const std::vector<Vector2<float>>& positions, float size) const {
    double side = size;
    if (std::isnan(side) || side > 1e9) {
        // GL clamps the size to its own largest: the screen is the bound.
        side = 1e9;
    } else if (!(side >= 1.0)) {
        side = 1.0;
    }
    const double half = side / 2.0;
    double sum = 0.0;
    for (const Vector2<float>& position : positions) {
        double x, y;
        if (!toWindow(m_projection_view, position.x, position.y, x, y)) {
            sum += std::min(side * side, screen());
            continue;
        }
        sum += box(x - half, y - half, x + half, y + half);
    }
    return sum;
}

double ScreenCoverage::ring(const Matrix4<float>& model, const Vector2<float>& centre, float radius,
                            float thickness, int segments) const {
    if (segments <= 0) {
        return 0.0;
    }
    double m[16];
    full(model * Matrix4<float>::translation(centre.x, centre.y, 0.0f), false, m);
    double cx, cy;
    const bool affine = m[12] == 0.0 && m[13] == 0.0 && m[15] == 1.0;
    if (!affine || !toWindow(m, 0.0, 0.0, cx, cy)) {
        return screen();
    }
    // Window pixels per unit of the ring's plane.
    const double a = m[0] * m_width / 2.0, b = m[1] * m_width / 2.0;
    const double c = m[4] * m_height / 2.0, d = m[5] * m_height / 2.0;
    const double scale = std::abs(a * d - b * c);
    const double outer = radius;
    const double inner = double(radius) - double(thickness);
    const double reach = std::max(std::abs(outer), std::abs(inner));
    const double hx = reach * std::hypot(a, b);
    const double hy = reach * std::hypot(c, d);
    const bool finite = std::isfinite(hx) && std::isfinite(hy);
    if ((outer >= 0.0) == (inner >= 0.0)) {
        // The triangles tile the ring without overlapping: its area, within its bounds.
        const double annulus = kPi * std::abs(outer * outer - inner * inner) * scale;
        if (!finite || !std::isfinite(annulus)) {
            return screen();
        }
        return std::min(annulus, box(cx - hx, cy - hy, cx + hx, cy + hy));
    }
    // An inner radius past the centre turns each segment's two triangles into slivers across the
    // middle that overlap one another: GL fills every one, each at most what the ring's bounds leave of
    // the screen. A segment's triangles have sides |outer - inner| and |inner| or |outer|.
    const double sine = std::abs(std::sin(2.0 * kPi / double(segments)));
    const double across = std::abs(outer - inner) * sine / 2.0 * scale;
    const double inner_triangle = across * std::abs(inner);
    const double outer_triangle = across * std::abs(outer);
    if (!finite || !std::isfinite(inner_triangle) || !std::isfinite(outer_triangle)) {
        return screen();
    }
    const double bounds = box(cx - hx, cy - hy, cx + hx, cy + hy);
    return double(segments) * (std::min(inner_triangle, bounds) + std::min(outer_triangle, bounds));
}

} // namespace zd2
