#include "media/opengl/kept_texture.h"

#include "media/opengl/texture_mgr.h"

namespace opengl {

Texture* KeptTexture::get() {
    const unsigned generation = TextureMgr::generation();
    if (!m_loaded || m_generation != generation) {
        // After a shutdown the old texture is already gone with the registry: nothing to give back.
        m_texture = TextureMgr::getTexture(m_name, true);
        m_generation = generation;
        m_loaded = true;
    }
    return m_texture;
}

void KeptTexture::release() {
    if (m_loaded && m_generation == TextureMgr::generation())
        TextureMgr::releaseTexture(m_texture);
    m_texture = nullptr;
    m_loaded = false;
}

} // namespace opengl
