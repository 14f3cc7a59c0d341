#include "media/opengl/texture_mgr.h"

#include "core/debug.h"
#include "media/image/image.h"
#include "platform/gl_check.h"
#include "platform/text_limit.h"
#include "platform/ui/freed_memory.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_object.h"

#include <algorithm>
#include <cstring>

namespace opengl {

std::map<std::string, TextureObject*> TextureMgr::m_name_to_texture_object;
std::vector<TextureUnit> TextureMgr::m_texture_units;
std::set<Texture*> TextureMgr::m_animated_textures;
bool TextureMgr::m_auto_mipmap_generation = false;
bool TextureMgr::m_defer_mipmaps = false;

namespace {

// Objects whose loads left their mipmaps for later; an object leaves the list when deleted.
std::vector<TextureObject*> g_pending_mipmaps;

// Every Texture handed out and not given back: a shutdown makes them invalid, so it frees them too.
std::set<Texture*> g_handed_out;

// At exit, after the game, its views and the GL context are gone, the registry frees what it still
// holds: the objects, their frames and the Textures nobody gave back. Memory only (no GL call can be
// made any more). Defined after the registry's containers, so it runs before they are destroyed.
struct FreeAtExit {
    ~FreeAtExit() {
        for (Texture* texture : g_handed_out)
            delete texture; // an owned object goes with it
        g_handed_out.clear();
        for (auto& [name, object] : TextureMgr::m_name_to_texture_object)
            delete object;
        TextureMgr::m_name_to_texture_object.clear();
        TextureMgr::m_animated_textures.clear();
    }
} g_free_at_exit;

// Names that named no image are remembered as null entries, so that each is looked up and logged once
// while a level plays; a level asking for ever new names could otherwise grow the registry without end.
// They are forgotten at the next collection (a level's load), and past this many no more are kept.
constexpr std::size_t kMaxMissingNames = 256;
std::size_t g_missing_names = 0;

// The white built-in as bound for null textures; it holds the single reference taken when it was made,
// so that binding nothing takes no reference of its own.
TextureObject* g_white_fallback = nullptr;

struct Builtin {
    const char* name;
    int width;
    int height;
    unsigned char pixels[16];
};

// Rows from the bottom, each pixel R, G, B, A.
const Builtin builtins[] = {
    {"builtin.white", 1, 1, {255, 255, 255, 255}},
    {"builtin.black", 1, 1, {0, 0, 0, 255}},
    {"builtin.checkerboard", 2, 2, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
};

const Builtin* findBuiltin(const std::string& name) {
    for (const Builtin& b : builtins) {
        if (name == b.name) {
            return &b;
        }
    }
    return nullptr;
}

void forgetBoundNames() {
    for (TextureUnit& unit : TextureMgr::m_texture_units) {
        unit.m_bound_name = -1;
    }
}

TextureObject* newObject() {
    forgetBoundNames();
    TextureObject* object = new TextureObject();
    ZD_GL(glGenTextures(1, &object->m_gl_name));
    object->m_refs = 1;
    return object;
}

void deleteObject(TextureObject* object) {
    // A unit may still have this name bound; GL unbinds it on deletion, so the cache must forget it.
    for (TextureUnit& unit : TextureMgr::m_texture_units) {
        if (unit.m_bound_name == static_cast<long long>(object->m_gl_name)) {
            unit.m_bound_name = -1;
        }
    }
    g_pending_mipmaps.erase(std::remove(g_pending_mipmaps.begin(), g_pending_mipmaps.end(), object),
                            g_pending_mipmaps.end());
    ZD_GL(glDeleteTextures(1, &object->m_gl_name));
    delete object;
}

} // namespace

void TextureMgr::init() {
    GLint count = 1;
    ZD_GL(glGetIntegerv(GL_MAX_TEXTURE_UNITS, &count));
    if (count < 1) {
        count = 1;
    }
    m_texture_units.clear();
    g_texture2d_enabled.assign(std::size_t(count), false);
    TextureUnit::forgetActiveUnit();
    for (GLint i = 0; i < count; ++i) {
        m_texture_units.emplace_back(unsigned(i));
        m_texture_units.back().activate();
        ZD_GL(glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_COMBINE)));
        // The caches start as GL starts; after a shutdown in the same context GL must be brought back
        // there rather than trusted.
        ZD_GL(glDisable(GL_TEXTURE_2D));
        ZD_GL(glMatrixMode(GL_TEXTURE));
        ZD_GL(glLoadIdentity());
    }
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    // Units were just brought back to GL's start; an open renderer pass no longer holds.
    RendererMgr::forgetCurrentRenderer();
    m_auto_mipmap_generation = false;
    m_texture_units[0].enable2D();
}

TextureUnit* TextureMgr::getUnit(unsigned index) {
    return index < m_texture_units.size() ? &m_texture_units[index] : nullptr;
}

TextureObject* TextureMgr::getTextureObject(const std::string& name, bool report) {
    // Names come from levels: one longer than any image's is neither looked up nor kept.
    if (name.size() > platform::kMaxNameBytes) {
        static bool logged = false;
        if (!logged)
            dbg::print("Image names are at most %zu bytes; one of %zu bytes names no image\n",
                       platform::kMaxNameBytes, name.size());
        logged = true;
        return nullptr;
    }
    auto found = m_name_to_texture_object.find(name);
    if (found != m_name_to_texture_object.end()) {
        if (found->second != nullptr) {
            ++found->second->m_refs;
        }
        return found->second;
    }

    image::Image image;
    image.releaseData();
    bool collectable = true;
    if (const Builtin* builtin = findBuiltin(name)) {
        image::ImageFormat format;
        format.m_type = image::ImageFormat::TYPE_UNCOMPRESSED;
        format.m_width = builtin->width;
        format.m_height = builtin->height;
        format.m_row_alignment = 1;
        format.m_bytes_per_pixel = 4;
        image.create(format);
        std::memcpy(image.m_data.data(), builtin->pixels, std::size_t(builtin->width * builtin->height * 4));
        collectable = false;
    } else {
        const bool remembered = g_missing_names < kMaxMissingNames;
        if (!image.load(name, report && remembered)) {
            if (remembered) {
                m_name_to_texture_object[name] = nullptr;
                ++g_missing_names;
            }
            return nullptr;
        }
    }

    TextureObject* object = newObject();
    object->m_collectable = collectable;
    m_name_to_texture_object[name] = object;
    object->load(image, false, Vector2<int>(0, 0));
    image.releaseData();
    // The file's bytes and decoded pixels are gone now that the texture holds them; a level loads
    // dozens, and the allocator would keep what they took.
    platform::ui::FreedMemory::giveBackAfterThisPass();
    return object;
}

Texture* TextureMgr::getTexture(const std::string& name, bool report) {
    TextureObject* object = getTextureObject(name, report);
    if (object == nullptr) {
        return nullptr;
    }
    Texture* texture = new Texture(object);
    g_handed_out.insert(texture);
    if (texture->m_animated) {
        m_animated_textures.insert(texture);
    }
    return texture;
}

TextureObject* TextureMgr::createTextureObject() {
    return newObject();
}

Texture* TextureMgr::createTexture() {
    Texture* texture = new Texture(nullptr);
    g_handed_out.insert(texture);
    return texture;
}

void TextureMgr::releaseTexture(Texture* texture) {
    if (texture == nullptr) {
        return;
    }
    // One the registry did not hand out, or freed by a shutdown since, is not touched.
    if (g_handed_out.erase(texture) == 0) {
        return;
    }
    m_animated_textures.erase(texture);
    TextureObject* object = texture->m_object;
    if (object != nullptr) {
        --object->m_refs;
        if (texture->m_owns_object) {
            deleteObject(object);
            texture->m_object = nullptr;
        }
    }
    delete texture;
}

void TextureMgr::collectGarbage() {
    for (auto it = m_name_to_texture_object.begin(); it != m_name_to_texture_object.end();) {
        TextureObject* object = it->second;
        if (object == nullptr) {
            it = m_name_to_texture_object.erase(it);
        } else if (object->m_refs <= 0 && object->m_collectable) {
            deleteObject(object);
            it = m_name_to_texture_object.erase(it);
        } else {
            ++it;
        }
    }
    g_missing_names = 0;
}

void TextureMgr::update(double dt, bool collect) {
    for (Texture* texture : m_animated_textures) {
        texture->updateAnimation(dt);
    }
    if (collect) {
        collectGarbage();
    }
}

TextureObject* TextureMgr::builtinWhite() {
    if (g_white_fallback == nullptr) {
        g_white_fallback = getTextureObject("builtin.white", true);
    }
    return g_white_fallback;
}

void TextureMgr::resyncWithGL() {
    // Reading the switches back visits every unit; the code that called this still draws on the unit it
    // made active (the game's own GL calls take unit 0), so that one is made active again afterwards.
    GLint active = GL_TEXTURE0;
    ZD_GL(glGetIntegerv(GL_ACTIVE_TEXTURE, &active));
    TextureUnit::forgetActiveUnit();
    g_texture2d_enabled.assign(m_texture_units.size(), false);
    for (TextureUnit& unit : m_texture_units) {
        unit.forgetCachedState();
        unit.activate();
        g_texture2d_enabled[unit.m_index] = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    }
    const auto index = std::size_t(active - GL_TEXTURE0);
    if (active >= GL_TEXTURE0 && index < m_texture_units.size()) {
        m_texture_units[index].activate();
    }
    RendererMgr::forgetCurrentRenderer();
}

void TextureMgr::notePendingMipmaps(TextureObject* object) {
    if (std::find(g_pending_mipmaps.begin(), g_pending_mipmaps.end(), object) == g_pending_mipmaps.end())
        g_pending_mipmaps.push_back(object);
}

void TextureMgr::buildPendingMipmaps() {
    std::vector<TextureObject*> pending;
    pending.swap(g_pending_mipmaps);
    TextureUnit* unit0 = getUnit(0);
    for (TextureObject* object : pending) {
        if (!object->m_mipmaps_pending)
            continue;
        if (unit0 != nullptr) {
            unit0->bindTextureObject(object, 0, nullptr); // builds them
        } else {
            ZD_GL(glActiveTexture(GL_TEXTURE0));
            TextureUnit::forgetActiveUnit();
            ZD_GL(glBindTexture(GL_TEXTURE_2D, object->m_gl_name));
            object->buildPendingMipmaps();
        }
    }
}

namespace {
unsigned g_generation = 0;
} // namespace

unsigned TextureMgr::generation() { return g_generation; }

void TextureMgr::shutdown() {
    ++g_generation;
    // The Textures still held are invalid from here on (their holders check generation()).
    for (Texture* texture : g_handed_out) {
        if (texture->m_owns_object && texture->m_object != nullptr) {
            deleteObject(texture->m_object);
            texture->m_object = nullptr;
        }
        delete texture;
    }
    g_handed_out.clear();
    for (auto& [name, object] : m_name_to_texture_object) {
        if (object != nullptr) {
            deleteObject(object);
        }
    }
    m_name_to_texture_object.clear();
    g_missing_names = 0;
    m_animated_textures.clear();
    m_texture_units.clear();
    g_texture2d_enabled.clear();
    g_white_fallback = nullptr;
    m_auto_mipmap_generation = false;
    m_defer_mipmaps = false;
    g_pending_mipmaps.clear();
    TextureUnit::forgetActiveUnit();
    RendererMgr::forgetCurrentRenderer();
}

} // namespace opengl
