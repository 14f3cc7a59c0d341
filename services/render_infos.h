#pragma once
// The kinds of render-queue items and their pools. Each item copies what it draws; only texture
// pointers are kept, not owned.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "core/vector4.h"
#include "services/render_manager.h"

#include <memory>
#include <vector>

namespace opengl {
class Texture;
}

namespace zd2 {

/// The pool of one item kind, used as a stack: take reuses the item returned last. Items are made on
/// demand and live until the program exits.
template <class T> class InfoReserve {
public:
    static T* take() {
        if (reserve.empty()) {
            all.push_back(std::make_unique<T>());
            return all.back().get();
        }
        T* item = reserve.back();
        reserve.pop_back();
        return item;
    }
    static void give(T* item) { reserve.push_back(item); }

    inline static std::vector<T*> reserve;             ///< free items
    inline static std::vector<std::unique_ptr<T>> all; ///< every item made, freed at exit
};

/// Base of the kinds that return themselves to InfoReserve<T>.
template <class T> class PooledRenderInfo : public RenderManager::RenderInfo {
public:
    void dequeue() override { InfoReserve<T>::give(static_cast<T*>(this)); }
};

/// The id of the shared texture object behind a texture, the sort key of textured items; 0 for none.
std::uint64_t sortKeyOf(const opengl::Texture* texture);
/// Whether a texture shows a single frame (or is null, the white built-in): no second unit needed.
bool isSingleFrame(const opengl::Texture* texture);

class SimpleRenderInfo : public PooledRenderInfo<SimpleRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
    std::uint64_t getSortTexture() const override { return sortKeyOf(texture); }
    bool batchState(BatchState& state) const override;
    void beginBatch() const override;
    void addToBatch(opengl::QuadBatch& batch) const override;
    bool appendLook(std::vector<unsigned char>& look) const override;

    Matrix4<float> model;
    Vector4<float> color;
    Vector2<float> tex_origin;
    Vector2<float> tex_size;
    float tex_angle = 0.0f; ///< radians
    const opengl::Texture* texture = nullptr;
};

/// A texture of one frame has nothing to blend toward: it is drawn on the simple renderer, in white,
/// which shows the same texels with one texture unit instead of two.
class AnimatedRenderInfo : public PooledRenderInfo<AnimatedRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
    std::uint64_t getSortTexture() const override { return sortKeyOf(texture); }
    bool batchState(BatchState& state) const override;
    void beginBatch() const override;
    void addToBatch(opengl::QuadBatch& batch) const override;

    Matrix4<float> model;
    Vector2<float> tex_origin;
    Vector2<float> tex_size;
    float tex_angle = 0.0f;
    const opengl::Texture* texture = nullptr;
};

class BumpmappedRenderInfo : public PooledRenderInfo<BumpmappedRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
    std::uint64_t getSortTexture() const override { return sortKeyOf(texture); }
    bool batchState(BatchState& state) const override;
    void beginBatch() const override;
    void addToBatch(opengl::QuadBatch& batch) const override;

    Matrix4<float> model;
    Vector4<float> color;
    Vector2<float> tex_origin;
    Vector2<float> tex_size;
    Vector3<float> light; ///< toward the light, in the quad's texture frame
    float tex_angle = 0.0f;
    const opengl::Texture* texture = nullptr;
    const opengl::Texture* normal_map = nullptr;
};

class ParticleRenderInfo : public PooledRenderInfo<ParticleRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
    std::uint64_t getSortTexture() const override { return sortKeyOf(texture); }

    std::vector<Vector2<float>> positions; ///< game pixels
    std::vector<Vector4<float>> colors;
    float attenuation = 1.0f; ///< constant term of the point-distance attenuation
    float size = 1.0f;        ///< points (pixels of a framebuffer of one pixel per point)
    const opengl::Texture* texture = nullptr;

    /// The point size and attenuation handed to GL last by any particle item (0 at start), so repeated
    /// values cost no GL call.
    static float m_last_size;
    static float m_last_attenuation;
};

class CircleRenderInfo : public PooledRenderInfo<CircleRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;

    Matrix4<float> model;
    Vector4<float> color;
    Vector2<float> centre;
    float radius = 0.0f;
    float thickness = 0.0f;
    float segments = 0.0f; ///< truncated to a count when drawn
};

class LineRenderInfo : public PooledRenderInfo<LineRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;

    Matrix4<float> model;
    Vector2<float> from;
    Vector2<float> to;
    Vector4<float> color;
    float width = 1.0f; ///< points
};

class LineQuadRenderInfo : public PooledRenderInfo<LineQuadRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;

    Matrix4<float> model;
    Vector4<float> color;
    float width = 1.0f; ///< points
};

class ExplosionRenderInfo : public PooledRenderInfo<ExplosionRenderInfo> {
public:
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
    std::uint64_t getSortTexture() const override { return sortKeyOf(texture); }
    bool batchState(BatchState& state) const override;
    void beginBatch() const override;
    void addToBatch(opengl::QuadBatch& batch) const override;

    Matrix4<float> model;
    float alpha = 1.0f;
    const opengl::Texture* texture = nullptr;
};

/// The debug grid over the game world, in game coordinates.
class GridRenderInfo : public PooledRenderInfo<GridRenderInfo> {
public:
    GridRenderInfo();
    void render() const override;
    double coverage(const ScreenCoverage& screen) const override;
};

} // namespace zd2
