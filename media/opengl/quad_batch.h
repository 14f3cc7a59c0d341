#pragma once

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <cstddef>
#include <vector>

namespace opengl {

/// Many textured quads of one renderer state drawn with one call: each quad's corners are placed on the
/// CPU by its model matrix, so the model-view stack is left alone, and its colour travels with its
/// vertices, so quads of different colours share the call. The arrays keep their capacity from frame to
/// frame: once grown, a frame allocates nothing. Main (GL) thread only.
class QuadBatch {
public:
    /// One corner: position, texture coordinates (the same on every unit), colour.
    struct Vertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
    };

    /// Whether a model matrix can be applied on the CPU the way GL would: an affine one (bottom row
    /// 0, 0, 0, 1), which every transform built from translations, rotations and scales is.
    static bool canPlace(const Matrix4<float>& model);

    /// Adds the unit quad around the origin (corners ±0.5, depth 0) under `model`, showing the texture
    /// window (origin, size) turned by `angle` radians about texture coordinate (0, 0), in `color`: the
    /// quad `Renderer::renderNormalizedQuad` draws under the same model-view matrix.
    void addNormalizedQuad(const Matrix4<float>& model, const Vector2<float>& tex_origin,
                           const Vector2<float>& tex_size, float angle, const Vector4<float>& color);

    /// Draws the quads added since the last draw with the current renderer's pass and textures, as
    /// triangles, with texture coordinates on units 0 to `last_unit`, then empties the batch. The
    /// client arrays are switched off again afterwards. Nothing happens for an empty batch.
    void draw(unsigned last_unit);

    std::size_t quadCount() const { return m_vertices.size() / kVerticesPerQuad; }
    bool empty() const { return m_vertices.empty(); }
    /// Vertices the arrays can hold without growing.
    std::size_t capacity() const { return m_vertices.capacity(); }
    const std::vector<Vertex>& vertices() const { return m_vertices; }

    /// Two triangles per quad, (0, 1, 2) and (0, 2, 3) of its corners, as the quad's triangle fan.
    static constexpr std::size_t kVerticesPerQuad = 6;

private:
    std::vector<Vertex> m_vertices;
};

/// GL draw calls made by the renderers and the quad batches since the program started (or the last
/// reset): the benchmarks report them per frame.
unsigned long long drawCallCount();
void resetDrawCallCount();
/// Counts one draw call.
void countDrawCall();

} // namespace opengl
