#pragma once

#include <GLES/gl.h>

namespace opengl {

/// Element type of a client array.
enum DataType {
    TYPE_BYTE = 0,
    TYPE_UNSIGNED_BYTE = 1,
    TYPE_SHORT = 2,
    TYPE_UNSIGNED_SHORT = 3,
    TYPE_INT = 4,
    TYPE_UNSIGNED_INT = 5,
    TYPE_FLOAT = 6,
    TYPE_DOUBLE = 7,
};

/// The GL type of a DataType; -1 for the types GL ES cannot take in client arrays.
GLint DecodeType(DataType type);

/// Vertex positions: `components` per vertex (0 switches the array off) of `type`, `stride` bytes apart,
/// starting `offset` bytes into `data`. The pointer must stay valid until the array is switched off or
/// pointed elsewhere.
void bindVertexPointer(const void* data, int components, DataType type, int stride, int offset);
/// Texture coordinates of one texture unit; 0 components switch that unit's array off.
void bindTexCoordPointer(unsigned unit, const void* data, int components, DataType type, int stride,
                         int offset);
/// Vertex colours; a null pointer switches the array off.
void bindVertexColorPointer(const void* data, int components, DataType type, int stride, int offset);

} // namespace opengl
