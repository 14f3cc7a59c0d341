#pragma once

#include "media/opengl/texture_unit.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace opengl {

class Texture;
class TextureObject;

/// The registry of named, reference-counted texture objects, the texture units and the animated
/// Textures. GL thread only.
class TextureMgr {
public:
    /// One unit per GL texture unit, each set to combine mode; unit 0 gets GL_TEXTURE_2D. Call once the
    /// GL context is current; a second call starts the unit list afresh.
    static void init();
    /// The unit with that index; null when there is no such unit.
    static TextureUnit* getUnit(unsigned index);
    /// The object for an image name ("img/..." or "builtin.white", "builtin.black",
    /// "builtin.checkerboard"), loaded on first request; each non-null result carries one new reference.
    /// A name that failed to load stays failed (null) until the next collection, for the first 256 such
    /// names; a name longer than platform::kMaxNameBytes is not looked up. `report` prints a missing
    /// image (once while it stays failed).
    static TextureObject* getTextureObject(const std::string& name, bool report);
    /// A new Texture on getTextureObject(name, report), animated by update when it has several frames;
    /// null when the object is null. Give it back with releaseTexture.
    static Texture* getTexture(const std::string& name, bool report);
    /// A new empty object outside the registry, with one reference.
    static TextureObject* createTextureObject();
    /// A new Texture owning a new empty object; fill it with Texture::load.
    static Texture* createTexture();
    /// Gives back a Texture (null is ignored): one reference of its object, the object itself when the
    /// Texture owns it. A Texture the registry did not hand out, or one a shutdown freed, is ignored.
    static void releaseTexture(Texture* texture);
    /// Deletes every registered object that is unreferenced and collectable, and forgets the names that
    /// failed to load.
    static void collectGarbage();
    /// Advances every animated Texture by dt seconds, then collects garbage when asked.
    static void update(double dt, bool collect);

    /// "builtin.white", made on first use, without a new reference: what a unit shows when asked to
    /// bind nothing.
    static TextureObject* builtinWhite();
    /// Brings the cached GL state back in line after code outside this layer (the UI toolkit, a movie
    /// player) changed texture units behind it: the next binds set textures and matrices again, and the
    /// texture switches are read back from GL. The current renderer is forgotten too.
    static void resyncWithGL();
    /// Deletes every registered object and every Texture not given back, and forgets the units,
    /// animated set and cached GL state, as before init (for a lost context, and between tests).
    /// Textures still held become invalid. At exit the registry frees what it still holds by itself.
    static void shutdown();
    /// Builds every mipmap chain left for later (m_defer_mipmaps); binds them on unit 0 to do so.
    static void buildPendingMipmaps();
    /// Notes an object whose mipmaps its load left for later.
    static void notePendingMipmaps(TextureObject* object);
    /// Counts the shutdowns: a Texture kept across frames is stale once this has changed.
    static unsigned generation();

    static std::map<std::string, TextureObject*> m_name_to_texture_object; ///< null: failed to load
    static std::vector<TextureUnit> m_texture_units;
    static std::set<Texture*> m_animated_textures;
    static bool m_auto_mipmap_generation; ///< textures loaded from now on get mipmaps
    /// While set, textures loaded with mipmaps get them on their first bind or at buildPendingMipmaps,
    /// not on upload. On Mesa's software renderer the first build compiles its blit code, a tenth of a
    /// second that the start-up spends better after the splash is up. The pixels are the same.
    static bool m_defer_mipmaps;
};

} // namespace opengl
