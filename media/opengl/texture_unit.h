#pragma once

#include "core/matrix4.h"
#include "core/vector4.h"

#include <GLES/gl.h>
#include <vector>

namespace opengl {

class Texture;
class TextureObject;

/// Which half of a texture unit's combiner a call sets.
enum CombineComponent { COMBINE_COLOR = 0, COMBINE_ALPHA = 1, COMBINE_BOTH = 2 };
/// Combiner functions, by code.
enum CombineMode {
    MODE_REPLACE = 0,
    MODE_MODULATE = 1,
    MODE_ADD = 2,
    MODE_ADD_SIGNED = 3,
    MODE_SUBTRACT = 4,
    MODE_INTERPOLATE = 5,
    MODE_DOT3_RGB = 6,
    MODE_DOT3_RGBA = 7,
};
/// Combiner argument sources, by code.
enum CombineSource { SOURCE_PRIMARY_COLOR = 0, SOURCE_TEXTURE = 1, SOURCE_CONSTANT = 2, SOURCE_PREVIOUS = 3 };
/// Combiner operands, by code; OWN and ONE_MINUS_OWN pick the component's own channel (colour or alpha).
enum CombineOperand {
    OPERAND_SRC_COLOR = 0,
    OPERAND_ONE_MINUS_SRC_COLOR = 1,
    OPERAND_SRC_ALPHA = 2,
    OPERAND_ONE_MINUS_SRC_ALPHA = 3,
    OPERAND_OWN = 4,
    OPERAND_ONE_MINUS_OWN = 5,
};

/// GL enum of each combiner mode code.
extern const GLenum gl_combine_mode[8];
/// GL enum of each source code.
extern const GLenum gl_source_type[4];
/// GL enum of each operand code: row 0 for colour, row 1 for alpha (0: no such operand for alpha).
extern const GLenum gl_operand_repr[2][6];

/// Whether GL_TEXTURE_2D is on, one flag per GL texture unit (sized by TextureMgr::init, all off at
/// start as in GL).
extern std::vector<bool> g_texture2d_enabled;

/// One fixed-function texture unit. Remembers what it set last so that repeated binds cost nothing; the
/// caches assume nothing else changes the active unit, bindings or texture matrices behind its back.
class TextureUnit {
public:
    explicit TextureUnit(unsigned index);

    void activate() const;
    void enable2D() const;
    void disable2D() const;
    void setCombineConstant(const Vector4<float>& color) const;
    void setCombineMode(int component, int mode) const;
    void setCombineSource(int component, unsigned n, int source, int operand) const;
    /// Binds frame `frame` of the object (matrix 0 when out of range), times `extra` when given; null
    /// binds "builtin.white".
    void bindTextureObject(const TextureObject* object, unsigned frame, const Matrix4<float>* extra);
    /// bindTextureObject with the Texture's object at its current frame; null binds "builtin.white".
    void bind(const Texture* texture, const Matrix4<float>* extra);

    /// Forgets which unit GL has active, for after code outside this layer changed it.
    static void forgetActiveUnit();
    /// Forgets the bound texture and texture matrix, so that the next bind sets both.
    void forgetCachedState();

    unsigned m_index;            ///< GL unit number
    long long m_bound_name = -1; ///< GL texture name bound last; -1 = unknown
    Matrix4<float> m_matrix;     ///< texture matrix loaded last; identity at start
};

} // namespace opengl
