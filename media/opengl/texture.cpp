#include "media/opengl/texture.h"

#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"

#include <algorithm>
#include <cmath>

namespace opengl {

Texture::Texture(TextureObject* object) {
    if (object != nullptr) {
        m_object = object;
        m_owns_object = false;
        m_frame_speed = object->m_frame_speed;
        m_frame_size = object->m_frame_size;
        m_delay_between_loops = object->m_delay_between_loops;
        m_loops = object->m_loops;
        m_frame_count = object->m_frame_count;
        m_smooth = object->m_smooth;
    } else {
        m_object = TextureMgr::createTextureObject();
        m_owns_object = true;
    }
    const std::size_t matrices = m_object->m_frames.size();
    m_num_frames = unsigned(std::max<std::size_t>(1, matrices));
    m_animated = matrices > 1;
}

Texture::~Texture() {
    // An object made for this Texture dies with it (TextureMgr::releaseTexture deletes it first, with
    // its GL name, and leaves nothing here); a Texture that never went back through the registry still
    // frees its memory.
    if (m_owns_object)
        delete m_object;
}

bool Texture::load(const image::Image& image, bool clear, const Vector2<int>& offset) {
    return m_object->load(image, clear, offset);
}

void Texture::updateAnimation(double dt) {
    if (m_paused || m_frame_speed == 0.0f || m_object == nullptr) {
        return;
    }
    const unsigned n = unsigned(m_object->m_frames.size());
    // An object without frame matrices has nothing to step through.
    if (n == 0) {
        return;
    }
    m_time += dt;
    const float cycle = float(n) / std::fabs(m_frame_speed);
    const double period = double(cycle) + double(m_delay_between_loops);
    double t = m_loops ? std::fmod(m_time, period) : std::min(m_time, period);
    double p = t / double(cycle);
    p = p >= 1.0 ? 1.0 : (p <= 0.0 ? 0.0 : p);
    const double f = p * double(n);
    m_blend = float(std::fmod(f, 1.0));
    const unsigned i = unsigned(f);
    unsigned current, next;
    if (m_loops) {
        current = i % n;
        next = (i + 1) % n;
    } else {
        current = std::min(i, n - 1);
        next = std::min(i + 1, n - 1);
    }
    if (m_frame_speed < 0.0f) {
        current = n - 1 - current;
        next = n - 1 - next;
    }
    if (!m_smooth) {
        next = current;
    }
    m_frame = int(current);
    m_next_frame = int(next);
}

void Texture::resetAnimation() {
    m_time = 0.0;
    m_frame = 0;
    m_next_frame = 0;
    m_blend = 0.0f;
}

void Texture::endAnimation() {
    // Backward animations end too (the speed's size counts); without a speed there is nothing to end.
    if (m_frame_speed == 0.0f) {
        return;
    }
    m_time = double(float(m_frame_count) / std::fabs(m_frame_speed));
}

bool Texture::animationIsInProgress() const {
    if (m_loops) {
        return true;
    }
    return float(m_num_frames) > std::fabs(m_frame_speed) * float(m_time);
}

} // namespace opengl
