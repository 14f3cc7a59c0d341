/*
 * Puts the global camera, render queue and particles back to their start both before and after a
 * test, nested inside the base fixture's own setup and teardown.
 */
#include "support/services/services_gl_test.h"

#include "services/camera.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"

#include <GLES/gl.h>

namespace test {

void resetServices() {
    zd2::resetCamera();
    zd2::g_render_mgr.setDrawObserver(nullptr);
    zd2::g_render_mgr.clear();
    zd2::g_render_mgr.setScreensBound(zd2::RenderManager::kDefaultScreensBound);
    zd2::ParticleManager::reset();
}

void ServicesGLTest::SetUp() {
    MediaGLTest::SetUp();
    if (HasFatalFailure())
        return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    resetServices();
}

void ServicesGLTest::TearDown() {
    // Queued items point at textures the test made: they go first.
    resetServices();
    // Released while the GL context still exists; the base TearDown comes after.
    zd2::ParticleManager::releaseSmokeTexture();
    MediaGLTest::TearDown();
}

} // namespace test
