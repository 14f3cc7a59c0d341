/*
 * Surrounds each test with a fresh texture registry and renderer state on top of the GL fixture,
 * and makes textures for it. Textures handed out are collected in m_textures, which TearDown
 * releases before it shuts the registry down. The context has to be current throughout, so the
 * base fixture is set up first and torn down last.
 */
#include "support/media/media_gl_test.h"

#include "media/opengl/renderer.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "support/media/game_data.h"

namespace test {

void MediaGLTest::SetUp() {
    GLFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Tests without a context may have left look-ups behind (failed ones stay failed): start empty.
    opengl::TextureMgr::shutdown();
    opengl::TextureMgr::init();
    opengl::RendererMgr::init();
    opengl::RendererMgr::forgetCurrentRenderer();
}

void MediaGLTest::TearDown() {
    for (opengl::Texture* texture : m_textures)
        opengl::TextureMgr::releaseTexture(texture);
    m_textures.clear();
    // A test may end with a renderer still in its pass; the pass is closed here while its
    // textures' registry and the context still exist.
    if (opengl::curr_renderer != nullptr) {
        opengl::curr_renderer->passEnd();
        opengl::RendererMgr::forgetCurrentRenderer();
    }
    opengl::TextureMgr::shutdown();
    GLFixture::TearDown();
}

opengl::Texture* MediaGLTest::solidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                           std::uint8_t a) {
    opengl::Texture* texture = opengl::TextureMgr::createTexture();
    EXPECT_TRUE(texture->load(solidImage(w, h, {r, g, b, a}), false, Vector2<int>(0, 0)));
    // Kept even when the load failed, so TearDown releases it either way.
    m_textures.push_back(texture);
    return texture;
}

opengl::Texture* MediaGLTest::dataTexture(const std::string& name) {
    useGameData();
    opengl::Texture* texture = opengl::TextureMgr::getTexture(name, true);
    EXPECT_NE(texture, nullptr) << name;
    // A missing texture fails the test but is not kept, so TearDown never releases null.
    if (texture != nullptr)
        m_textures.push_back(texture);
    return texture;
}

image::Image solidImage(int width, int height, std::vector<std::uint8_t> rgba) {
    // The same bytes serve every pixel; makeImage reads four of them, so `rgba` must hold at least
    // four.
    return makeImage(width, height, 4, [&](int, int) { return rgba; });
}

void pixelProjection(int width, int height) {
    opengl::Renderer::setProj(Matrix4<float>::orthographic(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f));
    opengl::Renderer::setModelview(Matrix4<float>::identity());
}

} // namespace test
