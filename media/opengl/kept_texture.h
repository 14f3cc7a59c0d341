#pragma once
// A texture that a kind of object loads once and shares for the whole run (particle sprites, debug
// looks), taken again when the texture registry has been shut down since (a lost context, a new game
// in the same process), so it never hands out a texture the registry has deleted.

#include <string>
#include <utility>

namespace opengl {

class Texture;

class KeptTexture {
public:
    explicit KeptTexture(std::string name) : m_name(std::move(name)) {}
    KeptTexture(const KeptTexture&) = delete;
    KeptTexture& operator=(const KeptTexture&) = delete;

    /// The texture, loaded on first use; null when the image is missing. Main thread only.
    Texture* get();
    /// Gives the texture back while the registry that made it still runs; the next get loads it again.
    void release();

private:
    std::string m_name;
    Texture* m_texture = nullptr;
    bool m_loaded = false;
    unsigned m_generation = 0;
};

} // namespace opengl
