#pragma once
// The bytes of the GL textures the program holds, as the renderer stores them (four bytes a texel for
// colour, a third more with mipmaps), kept by whoever uploads and deletes them, so that a bench run can
// set a screen's resident memory beside the textures it shows. Pictures, level textures, the game's
// kept background and the movie's picture are counted; framebuffer textures (the compositor's layers
// and backdrop, the game view's frame) are not.

#include <cstddef>

namespace platform {

class TextureBytes {
public:
    /// A texture of `bytes` was made (or grew by them).
    static void add(std::size_t bytes);
    /// A texture of `bytes` was deleted (or shrank by them).
    static void remove(std::size_t bytes);
    /// What is held now.
    static std::size_t held();
    /// The most held at once since the start.
    static std::size_t peak();

    /// What a texture of w x h texels takes at `bytesPerTexel`, with its mipmaps when asked.
    static std::size_t of(int width, int height, int bytesPerTexel, bool mipmaps = false);
};

} // namespace platform
