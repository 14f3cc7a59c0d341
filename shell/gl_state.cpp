/*
 * Switches the shared fixed-function GL state between two users around a game frame. One function
 * sets what the game's drawing relies on and resynchronises the texture layer, the other puts back
 * plain defaults; both walk the texture units from highest to lowest so that unit 0 is left
 * active.
 */
#include "shell/gl_state.h"

#include "media/opengl/texture_mgr.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

void enterGameGLState() {
    ZD_GL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    ZD_GL(glDisable(GL_DEPTH_TEST));
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    ZD_GL(glDisable(GL_STENCIL_TEST));
    // The texture layer sets its combiners' arguments but never their mode again, and takes unit 0 to
    // be switched on for good.
    GLint units = 1;
    ZD_GL(glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units));
    for (GLint i = units - 1; i >= 0; --i) {
        ZD_GL(glActiveTexture(GLenum(GL_TEXTURE0 + i)));
        ZD_GL(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE));
        if (i == 0)
            ZD_GL(glEnable(GL_TEXTURE_2D));
        else
            ZD_GL(glDisable(GL_TEXTURE_2D));
    }
    // Has to come last, because the raw calls above change the units behind the texture layer's
    // caches.
    opengl::TextureMgr::resyncWithGL();
}

void leaveGameGLState() {
    GLint units = 1;
    ZD_GL(glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units));
    for (GLint i = units - 1; i >= 0; --i) {
        ZD_GL(glActiveTexture(GLenum(GL_TEXTURE0 + i)));
        // The coordinate array belongs to the client-side active unit, which glActiveTexture does
        // not move.
        ZD_GL(glClientActiveTexture(GLenum(GL_TEXTURE0 + i)));
        ZD_GL(glMatrixMode(GL_TEXTURE));
        ZD_GL(glLoadIdentity());
        ZD_GL(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
        ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
        if (i > 0)
            ZD_GL(glDisable(GL_TEXTURE_2D));
    }
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    ZD_GL(glDisable(GL_POINT_SPRITE_OES));
    ZD_GL(glDisableClientState(GL_COLOR_ARRAY));
    ZD_GL(glDisableClientState(GL_POINT_SIZE_ARRAY_OES));
    ZD_GL(glColor4f(1, 1, 1, 1));
}
