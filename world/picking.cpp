#include "world/picking.h"

namespace zd2 {

namespace {

/// Cross product of (b - a) and (c - a): which side of the line a-b the point c lies on.
float side(const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

/// Each segment's ends lie strictly on opposite sides of the other's line.
bool properlyCross(const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c,
                   const Vector2<float>& d) {
    float s1 = side(a, b, c), s2 = side(a, b, d);
    float s3 = side(c, d, a), s4 = side(c, d, b);
    return s1 != 0 && s2 != 0 && s3 != 0 && s4 != 0 && (s1 > 0) != (s2 > 0) && (s3 > 0) != (s4 > 0);
}

/// Whether any corner of the rectangle lies strictly inside the box: the case of a view rectangle
/// wholly inside a large (rotated) box, which neither the centre test nor the edge crossings find.
bool rectCornerInsideBox(const Matrix4<float>& m, const Vector4<float>& rect) {
    // The plane part of the model matrix: p = A u + t.
    float a = m(0, 0), b = m(0, 1), c = m(1, 0), d = m(1, 1);
    float det = a * d - b * c;
    if (det == 0)
        return false;
    const Vector2<float> corners[4] = {
        {rect.x, rect.y}, {rect.x, rect.w}, {rect.z, rect.w}, {rect.z, rect.y}};
    for (const auto& p : corners) {
        float px = p.x - m(0, 3), py = p.y - m(1, 3);
        float u = (d * px - b * py) / det;
        float v = (-c * px + a * py) / det;
        if (u > -0.5f && u < 0.5f && v > -0.5f && v < 0.5f)
            return true;
    }
    return false;
}

} // namespace

bool pickObject(const Vector2<float>& point, const Vector2<float>& screenSize,
                const Matrix4<float>& projection, const Matrix4<float>& view, const Matrix4<float>& model,
                const PickType& type) {
    Vector2<float> n(2.0f * point.x / screenSize.x - 1.0f, 2.0f * point.y / screenSize.y - 1.0f);
    Matrix4<float> a = projection * view * model;
    if (!a.inverseGeneral())
        return false;
    Vector4<float> l = a * Vector4<float>(n.x, n.y, 0.0f, 1.0f);
    if (type == circle)
        return l.x * l.x + l.y * l.y <= 0.25f;
    return -0.5f <= l.x && l.x <= 0.5f && -0.5f <= l.y && l.y <= 0.5f;
}

bool pickPointInRegion(const Vector2<float>& point, const Vector4<float>& rect,
                       const Vector2<float>& screenSize, const Matrix4<float>& projection,
                       const Matrix4<float>& view) {
    Vector4<float> p = projection * view * Vector4<float>(point.x, point.y, 0.0f, 1.0f);
    float cx = (rect.x + rect.z) / screenSize.x - 1.0f;
    float cy = (rect.y + rect.w) / screenSize.y - 1.0f;
    float ex = (rect.z - rect.x) / screenSize.x;
    float ey = (rect.w - rect.y) / screenSize.y;
    float du = p.x - cx, dv = p.y - cy;
    return (du < 0 ? -du : du) <= ex && (dv < 0 ? -dv : dv) <= ey;
}

bool boxInRect(const Matrix4<float>& m, const Vector4<float>& rect) {
    float x0 = rect.x, y0 = rect.y, x1 = rect.z, y1 = rect.w;
    if (rect.rectContains(m(0, 3), m(1, 3)))
        return true;
    const Vector2<float> box[4] = {
        m.transformPoint(Vector2<float>(-0.5f, -0.5f)), m.transformPoint(Vector2<float>(-0.5f, 0.5f)),
        m.transformPoint(Vector2<float>(0.5f, 0.5f)), m.transformPoint(Vector2<float>(0.5f, -0.5f))};
    int leftOfX0 = 0, leftOfX1 = 0, belowY0 = 0, belowY1 = 0;
    for (const auto& p : box) {
        leftOfX0 += p.x < x0;
        leftOfX1 += p.x < x1;
        belowY0 += p.y < y0;
        belowY1 += p.y < y1;
    }
    if (leftOfX0 == 4 || leftOfX1 == 0 || belowY0 == 4 || belowY1 == 0)
        return false;
    if (rectCornerInsideBox(m, rect))
        return true;
    const Vector2<float> r[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (properlyCross(box[i], box[(i + 1) % 4], r[j], r[(j + 1) % 4]))
                return true;
        }
    }
    return false;
}

} // namespace zd2
