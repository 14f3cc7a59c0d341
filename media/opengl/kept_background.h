#pragma once
// The game's background, kept as a texture of the target's pixel size once it was drawn, and copied
// 1:1 into each frame while nothing that decides its pixels changes. The background is a full-screen
// quad of a mipmapped repeating picture, the costliest single draw of a frame on a software renderer.
// The picture kept is the one drawn into the target itself, read back at once, and the copy takes its
// texels unfiltered and unblended, so the frame's bytes stay those of drawing it.

#include <GLES/gl.h>
#include <functional>
#include <vector>

namespace opengl {

class KeptBackground {
public:
    /// Bytes of everything that decides the background's pixels (its quad, colour, texture, the
    /// projection, the view and the target's size).
    using Key = std::vector<unsigned char>;

    KeptBackground() = default;
    KeptBackground(const KeptBackground&) = delete;
    KeptBackground& operator=(const KeptBackground&) = delete;

    /// Draws the background into the bound framebuffer.
    using Draw = std::function<void()>;

    /// Puts the background described by `key` into the bound framebuffer, whose viewport is (0, 0,
    /// width, height). Copies the kept picture when it was taken for this key and this framebuffer.
    /// When the frame before had the same, draws it with `draw` and keeps what it drew (a background
    /// that changes every frame is never kept). Returns false, having drawn nothing, when the caller
    /// must draw the background itself: a new key or a target without 8 bits per colour channel.
    bool show(const Key& key, int width, int height, const Draw& draw);

    /// Whether the last show copied the kept picture.
    bool copied() const { return m_copied; }

    /// Deletes the texture, when the GL that made it is still current.
    void release();

private:
    void keep(int width, int height, const Draw& draw);
    void copy() const;
    /// Forgets the GL names when they belong to another context or an earlier texture registry.
    void checkContext();

    Key m_key;           ///< key of the kept picture, or of the last frame's background
    GLint m_target = -1; ///< the framebuffer m_key was shown in
    bool m_kept = false; ///< the texture holds the picture of m_key
    bool m_copied = false;
    GLuint m_texture = 0;
    int m_width = 0;
    int m_height = 0;
    const void* m_context = nullptr;
    unsigned m_generation = 0;
};

} // namespace opengl
