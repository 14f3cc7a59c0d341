#pragma once

#include "core/vector2.h"

namespace image {
class Image;
}

namespace opengl {

class TextureObject;

/// One user's animated view of a shared texture object: its own clock, current and next frame and the
/// blend between them, so many sprites can share a sheet and animate independently. Made and freed by
/// TextureMgr (getTexture, createTexture, releaseTexture).
class Texture {
public:
    /// Shows `object` (not owned); null makes a new empty object that this Texture owns.
    explicit Texture(TextureObject* object);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Uploads the image into the object (TextureObject::load).
    bool load(const image::Image& image, bool clear, const Vector2<int>& offset);
    /// Advances the clock by dt seconds and picks the frames and blend.
    void updateAnimation(double dt);
    void resetAnimation();
    /// Moves the clock to the end of one pass.
    void endAnimation();
    bool animationIsInProgress() const;

    TextureObject* m_object = nullptr;
    bool m_owns_object = false;
    double m_time = 0.0;       ///< seconds
    int m_frame = 0;           ///< index into the object's frame matrices
    int m_next_frame = 0;      ///< frame blended in next
    unsigned m_num_frames = 1; ///< the object's frame matrices when this was made, at least 1
    float m_blend = 0.0f;      ///< 0..1 from m_frame toward m_next_frame
    bool m_animated = false;   ///< the object had more than one frame matrix when this was made
    bool m_paused = false;
    // The object's animation values when this Texture was made.
    float m_frame_speed = 0.0f; ///< frames per second; negative plays backwards
    Vector2<int> m_frame_size;
    float m_delay_between_loops = 0.0f; ///< seconds
    bool m_loops = true;
    int m_frame_count = 1;
    bool m_smooth = true;
};

} // namespace opengl
