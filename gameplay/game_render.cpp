// Frame preparation, backgrounds and titles of the game object.

#include "core/debug.h"
#include "core/strings.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/services/camera.h"
#include "gameplay/services/globals.h"
#include "gameplay/services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/texture_mgr.h"

#include <string>

namespace zd2 {

namespace {

/// The texture name of a background: built-in names as they are, others under "img/".
std::string backgroundImageName(const std::string& name) {
    return name.find("builtin.") != std::string::npos ? name : str::format("img/%s", name.c_str());
}

image::FontFormat titleFont() {
    image::FontFormat font;
    font.m_font_name = "TimesNewRomanPS-BoldMT";
    font.m_fill_color = Color<float>(1.0f, 1.0f, 1.0f, 1.0f);
    font.m_stroke_color = Color<float>(0.0f, 0.0f, 0.0f, 0.75f);
    font.m_font_size = 45;
    font.m_background = 0.0f;
    font.m_glyph_offset = -29;
    font.m_outline = 1;
    font.m_shadow_color = Color<float>(0.5f, 0.5f, 0.5f, 1.0f);
    font.m_shadow_blur = 6.0f;
    font.m_shadow_offset = Vector2<int>(4, 4);
    font.m_max_width = static_cast<float>(g_screen_size.x - 10);
    return font;
}

} // namespace

void Game::prepareRender(bool removed) {
    if (!removed) {
        game_world::setupRenderObjects();
    }
    // GAP: background, crosshair, smoke, laser sight and HUD items join the queue here with the HUD.
    g_render_mgr.sync();
}

const image::Image& Game::getTitleImage(const char* text) const {
    g_text_loader.loadText(text != nullptr ? std::string(text) : m_level_name, titleFont());
    return g_text_loader;
}

const image::Image& Game::getTitleImageWithPrefix(const char* prefix) const {
    g_text_loader.loadText(std::string(prefix != nullptr ? prefix : "") + m_level_name, titleFont());
    return g_text_loader;
}

void Game::setBackground(const char* name) {
    const std::string wanted = name != nullptr ? name : "";
    if (wanted == m_background_name) {
        return;
    }
    opengl::TextureMgr::releaseTexture(m_background_texture);
    m_background_texture = nullptr;
    m_background_name.clear();
    if (wanted.empty()) {
        evt::doPublish("backgroundSet", const_cast<char*>(""));
        return;
    }
    m_background_texture = opengl::TextureMgr::getTexture(backgroundImageName(wanted), true);
    if (m_background_texture != nullptr) {
        m_background_name = wanted;
        evt::doPublish("backgroundSet", m_background_name.data());
    } else {
        dbg::print("Failed to load background image: %s\n", wanted.c_str());
        evt::doPublish("backgroundSet", const_cast<char*>(""));
    }
}

void Game::setBackgroundColor(Color<float> color) {
    m_background_color = color;
    evt::doPublish("backgroundColorSet", &m_background_color);
}

void Game::setLastBackground(const char* name, Color<float> color) {
    m_last_background_color = color;
    opengl::TextureMgr::releaseTexture(m_last_background_texture);
    m_last_background_texture = nullptr;
    if (name != nullptr && name[0] != '\0') {
        m_last_background_texture = opengl::TextureMgr::getTexture(backgroundImageName(name), false);
    }
}

const char* Game::getBackgroundName() const {
    return m_background_name.c_str();
}

Color<float> Game::getBackgroundColor() const {
    return m_background_color;
}

} // namespace zd2
