#pragma once

#include "core/matrix4.h"
#include "core/vector2.h"

#include <GLES/gl.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {
class Image;
}

namespace opengl {

/// Texture filter codes of TextureObject::setFilter.
enum TextureFilter { FILTER_NEAREST = 0, FILTER_LINEAR = 1, FILTER_LINEAR_MIPMAP = 2 };

/// One GL texture with the animation data of the image uploaded into it and one texture matrix per
/// animation step. Made only by TextureMgr; shared by name and reference-counted there.
class TextureObject {
public:
    /// The id the next object made will get.
    static std::uint64_t nextId();

    /// Counts its texture out of platform::TextureBytes (the registry deletes the GL texture).
    ~TextureObject();

    /// The size in points sprites use: the explicit size when set, else the image size.
    Vector2<int> getSize() const;
    /// Uploads the image (padded to powers of two) at `offset` and sets the frame matrices; false when
    /// GL could not take the image (the frame matrices are set anyway).
    bool load(const image::Image& image, bool clear, const Vector2<int>& offset);
    /// Minification and magnification filters (TextureFilter codes) of the texture bound on the active
    /// unit.
    void setFilter(int min_filter, int mag_filter) const;
    /// Builds the mipmaps a load left for later (TextureMgr::m_defer_mipmaps), from level 0 as it is;
    /// this texture must be the one bound on the active unit. Nothing when none are pending.
    void buildPendingMipmaps() const;

    /// Stable identity: objects are numbered from 1 in the order they are made, so that the same run of
    /// loads gives the same numbers on every launch (memory addresses differ from launch to launch).
    std::uint64_t m_id = nextId();
    GLuint m_gl_name = 0;
    /// Size of the image last uploaded, in points: its pixels, or fewer for text rasterised for several
    /// pixels per point.
    Vector2<int> m_image_size;
    float m_frame_speed = 0.0f;
    Vector2<int> m_frame_size;
    float m_delay_between_loops = 0.0f;
    bool m_loops = true;
    int m_frame_count = 1;
    bool m_smooth = true;
    Vector2<int> m_pot_size;              ///< power-of-two size of the GL texture
    Vector2<int> m_offset;                ///< where the image lies in the GL texture
    Vector2<int> m_size;                  ///< explicit size from the image's animation description
    std::vector<Matrix4<float>> m_frames; ///< final texture matrix per animation step
    bool m_collectable = true;            ///< may be deleted once unreferenced
    mutable bool m_mipmaps_pending = false; ///< mipmaps asked for and not built yet; built on first bind
    int m_refs = 1;
    std::size_t m_bytes = 0; ///< what the uploaded texture takes in the renderer (platform::TextureBytes)
};

/// The smallest power of two at least `v` (1 for 1 or less).
int nextPowerOfTwo(int v);

/// v becomes 1 - v: PVR data is stored top row first.
extern const Matrix4<float> y_flip_matrix;

} // namespace opengl
