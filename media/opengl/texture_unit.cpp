/*
 * Drives the fixed-function texture units through caches, so that GL is called only where the
 * active unit, enable flag, bound texture or texture matrix differs from what was set last. The
 * active unit and the enable flags are shared by all units, while the bound name and matrix belong
 * to one unit. Methods that touch GL call activate() first, because GL applies the calls that
 * follow to whichever unit is active. Combiner settings are not cached and go to GL on every valid
 * call.
 */
#include "media/opengl/texture_unit.h"

#include "core/debug.h"
#include "platform/gl_check.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"

#include <cstring>
#include <limits>

namespace opengl {

const GLenum gl_combine_mode[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                   GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
const GLenum gl_source_type[4] = {GL_PRIMARY_COLOR, GL_TEXTURE, GL_CONSTANT, GL_PREVIOUS};
// Codes 4 and 5 resolve by row: OPERAND_OWN gives GL_SRC_COLOR in row 0 and GL_SRC_ALPHA in row 1,
// so one code serves both halves.
const GLenum gl_operand_repr[2][6] = {
    {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR,
     GL_ONE_MINUS_SRC_COLOR},
    {0, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

std::vector<bool> g_texture2d_enabled;

namespace {

int unit_active = -1; ///< the unit made active last; -1 = unknown

bool validCode(int code, int count) {
    return code >= 0 && code < count;
}

// Relies on GL numbering the three argument enums consecutively: row 1 with n = 2 gives
// GL_SRC2_ALPHA. Indexes the tables unchecked, so callers validate the codes first.
void setCombineSourceOf(int row, unsigned n, int source, int operand) {
    const GLenum src = GLenum((row == 0 ? GL_SRC0_RGB : GL_SRC0_ALPHA) + n);
    const GLenum op = GLenum((row == 0 ? GL_OPERAND0_RGB : GL_OPERAND0_ALPHA) + n);
    ZD_GL(glTexEnvf(GL_TEXTURE_ENV, src, GLfloat(gl_source_type[source])));
    const GLenum operand_enum = gl_operand_repr[row][operand];
    // The alpha half has no colour operands; GL would reject them, so they are reported and skipped.
    if (operand_enum == 0) {
        dbg::print("Error: texture combiner operand %d has no alpha form\n", operand);
        return;
    }
    ZD_GL(glTexEnvf(GL_TEXTURE_ENV, op, GLfloat(operand_enum)));
}

} // namespace

TextureUnit::TextureUnit(unsigned index) : m_index(index) {}

void TextureUnit::activate() const {
    if (unit_active == int(m_index)) {
        return;
    }
    ZD_GL(glActiveTexture(GLenum(GL_TEXTURE0 + m_index)));
    unit_active = int(m_index);
}

void TextureUnit::forgetActiveUnit() {
    unit_active = -1;
}

// Leaves the active unit and the enable flags as they are; those are shared, and forgetActiveUnit
// covers the former.
void TextureUnit::forgetCachedState() {
    m_bound_name = -1;
    // NaN differs from every matrix byte for byte, so the next bind loads its matrix.
    for (float& f : m_matrix.m) {
        f = std::numeric_limits<float>::quiet_NaN();
    }
}

void TextureUnit::enable2D() const {
    activate();
    // Grows the list on demand: unit 3 with an empty list makes four flags, all off as GL starts.
    if (m_index >= g_texture2d_enabled.size()) {
        g_texture2d_enabled.resize(m_index + 1, false);
    }
    if (!g_texture2d_enabled[m_index]) {
        ZD_GL(glEnable(GL_TEXTURE_2D));
        g_texture2d_enabled[m_index] = true;
    }
}

void TextureUnit::disable2D() const {
    activate();
    if (m_index >= g_texture2d_enabled.size()) {
        g_texture2d_enabled.resize(m_index + 1, false);
    }
    if (g_texture2d_enabled[m_index]) {
        ZD_GL(glDisable(GL_TEXTURE_2D));
        g_texture2d_enabled[m_index] = false;
    }
}

void TextureUnit::setCombineConstant(const Vector4<float>& color) const {
    activate();
    const GLfloat c[4] = {color.x, color.y, color.z, color.w};
    ZD_GL(glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c));
}

void TextureUnit::setCombineMode(int component, int mode) const {
    activate();
    if (!validCode(mode, 8) || !validCode(component, 3)) {
        dbg::print("Error: bad texture combiner mode %d for component %d\n", mode, component);
        return;
    }
    const GLfloat value = GLfloat(gl_combine_mode[mode]);
    if (component == COMBINE_COLOR || component == COMBINE_BOTH) {
        ZD_GL(glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB, value));
    }
    // With COMBINE_BOTH the colour half is already set when a dot product is turned down here.
    if (component == COMBINE_ALPHA || component == COMBINE_BOTH) {
        // GL ES 1.1 has no dot products for alpha and would raise GL_INVALID_ENUM.
        if (mode == MODE_DOT3_RGB || mode == MODE_DOT3_RGBA) {
            dbg::print("Error: texture combiner mode %d has no alpha form\n", mode);
            return;
        }
        ZD_GL(glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, value));
    }
}

void TextureUnit::setCombineSource(int component, unsigned n, int source, int operand) const {
    activate();
    if (n > 2 || !validCode(component, 3) || !validCode(source, 4) || !validCode(operand, 6)) {
        dbg::print("Error: bad texture combiner source %d/%d for argument %u of component %d\n", source,
                   operand, n, component);
        return;
    }
    if (component == COMBINE_COLOR || component == COMBINE_BOTH) {
        setCombineSourceOf(0, n, source, operand);
    }
    if (component == COMBINE_ALPHA || component == COMBINE_BOTH) {
        setCombineSourceOf(1, n, source, operand);
    }
}

void TextureUnit::bindTextureObject(const TextureObject* object, unsigned frame,
                                    const Matrix4<float>* extra) {
    // Needed even when the caches below match, since pending mipmaps are built for the texture on
    // the active unit.
    activate();
    if (object == nullptr) {
        object = TextureMgr::builtinWhite();
        if (object == nullptr) {
            return;
        }
    }
    // The cached name is wider than GLuint, so -1 can never equal a real name.
    if (m_bound_name != static_cast<long long>(object->m_gl_name)) {
        m_bound_name = object->m_gl_name;
        ZD_GL(glBindTexture(GL_TEXTURE_2D, object->m_gl_name));
    }
    // Drawn for the first time: mipmaps left for later are due now.
    object->buildPendingMipmaps();
    Matrix4<float> t;
    if (!object->m_frames.empty()) {
        t = object->m_frames[frame < object->m_frames.size() ? frame : 0];
    }
    // The extra matrix is multiplied on the right, so it acts on the coordinates before the frame
    // matrix does.
    if (extra != nullptr) {
        t = t * *extra;
    }
    // Compared by bytes, not by value, so the NaNs from forgetCachedState count as a difference.
    if (std::memcmp(t.m, m_matrix.m, sizeof(t.m)) != 0) {
        m_matrix = t;
        ZD_GL(glMatrixMode(GL_TEXTURE));
        // GL reads matrices column by column, hence the transpose. The matrix mode stays
        // GL_TEXTURE afterwards.
        ZD_GL(glLoadMatrixf(t.transposed().data()));
    }
}

void TextureUnit::bind(const Texture* texture, const Matrix4<float>* extra) {
    if (texture == nullptr) {
        bindTextureObject(nullptr, 0, extra);
        return;
    }
    // A negative frame turns into a huge unsigned number and so falls back to matrix 0.
    bindTextureObject(texture->m_object, unsigned(texture->m_frame), extra);
}

} // namespace opengl
