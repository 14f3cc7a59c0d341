/*
 * Points the fixed-function client arrays at the caller's memory, or switches them off. Each bind
 * function first handles the off case and types GL cannot take, then enables its array and passes
 * on the decoded type, the stride and the start address. GL stores the pointer, not the data, and
 * reads through it at draw time.
 */
#include "media/opengl/client_arrays.h"

#include "core/debug.h"
#include "platform/gl_check.h"

namespace opengl {

namespace {

// Indexed by DataType's value, so the order must follow the enum: TYPE_FLOAT is 6 and finds
// GL_FLOAT, while 4, 5 and 7 find -1.
const GLint decode_array[8] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, -1, -1, GL_FLOAT, -1};

const void* offsetPointer(const void* data, int offset) {
    return static_cast<const char*>(data) + offset;
}

// A type GL cannot take would raise a GL error and leave the array pointing at the old data: the array
// is switched off instead.
bool usableType(DataType type) {
    if (DecodeType(type) < 0) {
        dbg::print("Error: client arrays cannot hold data type %d\n", int(type));
        return false;
    }
    return true;
}

} // namespace

GLint DecodeType(DataType type) {
    const int index = int(type);
    return index >= 0 && index < 8 ? decode_array[index] : -1;
}

void bindVertexPointer(const void* data, int components, DataType type, int stride, int offset) {
    // The count is tested first, so a plain switch-off never reaches the type check and its
    // message.
    if (components == 0 || !usableType(type)) {
        ZD_GL(glDisableClientState(GL_VERTEX_ARRAY));
        return;
    }
    ZD_GL(glEnableClientState(GL_VERTEX_ARRAY));
    ZD_GL(glVertexPointer(components, GLenum(DecodeType(type)), stride, offsetPointer(data, offset)));
}

void bindTexCoordPointer(unsigned unit, const void* data, int components, DataType type, int stride,
                         int offset) {
    // Texture coordinate arrays are per unit, so the unit is selected before both enabling and
    // disabling. It stays client-active on return.
    ZD_GL(glClientActiveTexture(GLenum(GL_TEXTURE0 + unit)));
    if (components == 0 || !usableType(type)) {
        ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
        return;
    }
    ZD_GL(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glTexCoordPointer(components, GLenum(DecodeType(type)), stride, offsetPointer(data, offset)));
}

void bindVertexColorPointer(const void* data, int components, DataType type, int stride, int offset) {
    if (data == nullptr || !usableType(type)) {
        ZD_GL(glDisableClientState(GL_COLOR_ARRAY));
        return;
    }
    ZD_GL(glEnableClientState(GL_COLOR_ARRAY));
    ZD_GL(glColorPointer(components, GLenum(DecodeType(type)), stride, offsetPointer(data, offset)));
}

} // namespace opengl
