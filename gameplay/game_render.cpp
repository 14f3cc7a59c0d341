// Frame preparation, backgrounds and titles of the game object.

#include "core/debug.h"
#include "core/matrix4.h"
#include "core/random.h"
#include "core/strings.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/hud.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/image/image_format.h"
#include "media/opengl/texture_mgr.h"
#include "platform/text_limit.h"
#include "world/picking.h"

#include <cmath>
#include <string>
#include <string_view>

namespace zd2 {

namespace {

/// The texture name of a background: built-in names as they are, others under "img/".
std::string backgroundImageName(const std::string& name) {
    // The marker counts anywhere in the name, not only at its start. A plain "sky" becomes
    // "img/sky".
    return name.find("builtin.") != std::string::npos ? name : str::format("img/%s", name.c_str());
}

/// The title font with the width a title may take: the screen's less 10 pixels.
image::FontFormat titleFont() {
    // Works on a copy, so the shared title font keeps its own width. The screen size is read on
    // each call: a screen 480 wide gives titles at most 470.
    image::FontFormat font = g_title_font;
    font.m_max_width = static_cast<float>(g_screen_size.x - 10);
    return font;
}

/// Queues a background covering the screen, scrolling at two thirds of the camera's speed.
void queueBackground(const opengl::Texture* texture, int priority, const Matrix4<float>& model,
                     Vector4<float> color, Vector2<float> camera, float scale) {
    // The sizes are divisors below, so a texture without an extent is skipped.
    const Vector2<int> size = hudDisplaySize(texture);
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    const float tw = static_cast<float>(size.x);
    const float th = static_cast<float>(size.y);
    // The part of the texture to show, in texture widths and heights: at scale 1, a screen 480
    // wide over a texture 240 wide spans 2 repeats.
    const Vector2<float> window(scale * static_cast<float>(g_screen_size.x) / tw,
                                scale * static_cast<float>(g_screen_size.y) / th);
    // Half the window is taken off so that the scroll position falls on the screen's centre. With
    // the camera at x = 360 and a texture 240 wide, the centre is at 240 / 240 = 1; a window of 2
    // then starts at 0.
    const Vector2<float> origin(2.0f / 3.0f * camera.x / tw - window.x / 2.0f,
                                2.0f / 3.0f * camera.y / th - window.y / 2.0f);
    g_render_mgr.queueSimple(priority, model, texture, color, origin, window, 0.0f);
}

// Multiplies the alpha instead of replacing it, so a colour that is already translucent stays so:
// 0.8 faded by 0.5 gives 0.4.
Vector4<float> withAlpha(Vector4<float> color, float alpha) {
    return {color.x, color.y, color.z, color.w * alpha};
}

/// The vertical shift that makes an element of height h grown by scale keep its edge on the screen's.
float growAway(float h, float scale, bool on_top) {
    // Half of the growth, downwards for a HUD at the top and upwards for one at the bottom: height
    // 40 at scale 1.5 grows by 20 and shifts by 10.
    return h * (scale - 1.0f) * (on_top ? -0.5f : 0.5f);
}

} // namespace

// The result is left in the shared g_text_loader, which both title getters return.
void loadTextOrNothing(const std::string& text, const image::FontFormat& font) {
    // Without the font the loader would still hold the last text: answer an empty image instead.
    if (!g_text_loader.loadText(text, font)) {
        g_text_loader.create(image::ImageFormat{});
    }
}

// Queues one frame from the current state. With `removed` set, the world's objects are not set up,
// but the background, crosshair and HUD still are.
void Game::prepareRender(bool removed) {
    if (!removed) {
        game_world::setupRenderObjects();
    }
    // World units per screen pixel: multiplying a pixel size by it keeps an element the same size
    // on screen at any zoom.
    const float scale = getCameraScale();
    const HudFade fade = hudFade(m_state, m_transition_timer);

    if (m_background_texture != nullptr) {
        const Matrix4<float> model =
            getViewInverseMatrix() * Matrix4<float>::scale(scale * static_cast<float>(g_screen_size.x),
                                                           scale * static_cast<float>(g_screen_size.y), 1.0f);
        const Color<float>& c = m_background_color;
        queueBackground(m_background_texture, g_background_priority, model,
                        Vector4<float>(c.r, c.g, c.b, c.a), getCameraPosition(), scale);
        // The previous background is drawn only over a current one, one priority step above it,
        // and fades out to reveal it. A timer of zero or less, such as the -1 that reset() sets,
        // means no fade.
        if (m_last_background_texture != nullptr && m_transition_timer > 0.0f) {
            // The fifth power makes the old image vanish quickly: with half of the intro's
            // duration on the timer, its alpha factor is already down to about 0.03.
            const float a = std::pow(m_transition_timer / g_level_intro_duration, 5.0f);
            if (a > 0.0f) {
                const Color<float>& l = m_last_background_color;
                // The saved camera, not the current one, picks the part of the texture shown, so
                // the old background does not jump or scroll when the new level moves the camera.
                queueBackground(m_last_background_texture, g_background_priority + 1, model,
                                Vector4<float>(l.r, l.g, l.b, l.a * a), m_saved_camera_position,
                                m_saved_camera_scale);
            }
        }
    }

    if (m_crosshair_texture != nullptr && fade.buttons > 0.0f) {
        const Vector2<int> size = hudDisplaySize(m_crosshair_texture);
        const Matrix4<float> sized = Matrix4<float>::scale(static_cast<float>(size.x) * scale,
                                                           static_cast<float>(size.y) * scale, 1.0f);
        const Vector2<float> p = calcGameCoord(m_crosshair_position);
        const Matrix4<float> model = Matrix4<float>::translation(p.x, p.y) * sized;
        // A crosshair outside the view is not queued.
        if (boxInRect(model, getViewRect())) {
            g_render_mgr.queueSimple(g_foreground_priority - 1, model, m_crosshair_texture,
                                     Vector4<float>(1.0f, 1.0f, 1.0f, fade.buttons),
                                     Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), 0.0f);
        }
        // A dimmer, half-transparent copy marks the last position. When both positions are equal,
        // as after reset(), it is left out.
        if (m_last_crosshair_position.x != m_crosshair_position.x ||
            m_last_crosshair_position.y != m_crosshair_position.y) {
            const Vector2<float> q = calcGameCoord(m_last_crosshair_position);
            const Matrix4<float> last = Matrix4<float>::translation(q.x, q.y) * sized;
            if (boxInRect(last, getViewRect())) {
                g_render_mgr.queueSimple(g_foreground_priority - 2, last, m_crosshair_texture,
                                         Vector4<float>(0.75f, 0.75f, 0.75f, 0.5f * fade.buttons),
                                         Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), 0.0f);
            }
        }
    }

    if (game_world::physicsWorldExists()) {
        ParticleManager::render();
    }

    // Either the general switch or the level's override is enough; the override leaves the switch
    // itself unchanged.
    const bool laser_wanted = g_laser_sight_enabled || (g_overrides & OVERRIDE_LASER_SIGHT) != 0;
    float aim = 0.0f;
    Vector2<float> origin;
    int cannon_priority = 0;
    // cannonLaserOrigin stands last, so it is asked only when the laser is otherwise wanted. It
    // fills aim, origin and priority, which are used only if it returns true.
    if (m_crosshair_active && m_state == PLAYING && laser_wanted && m_laser_texture != nullptr &&
        game_world::cannonLaserOrigin(game_world::activeCannon(), aim, origin, cannon_priority)) {
        const Vector2<float> target = calcGameCoord(m_crosshair_position);
        // The crosshair sets only the beam's length; its direction is the cannon's aim. From (0,
        // 0) to a crosshair at (300, 400) the length is 500, and the quad's centre lies 250 along
        // the aim.
        const float length = std::hypot(target.x - origin.x, target.y - origin.y);
        const float lh = static_cast<float>(hudDisplaySize(m_laser_texture).y);
        const Vector2<float> mid = origin + Vector2<float>(std::cos(aim), std::sin(aim)) * (length / 2.0f);
        // The quad is stretched first, then turned, then moved; another order would skew it or
        // swing it around the world's origin. The thickness is not multiplied by the camera scale,
        // so it changes with the zoom.
        const Matrix4<float> model = Matrix4<float>::translation(mid.x, mid.y) *
                                     Matrix4<float>::rotationZ(aim) * Matrix4<float>::scale(length, lh, 1.0f);
        // A new random alpha on every frame makes the beam flicker.
        g_render_mgr.queueSimple(10 * cannon_priority, model, m_laser_texture,
                                 Vector4<float>(1.0f, 1.0f, 1.0f, rnd::randomf(0.3f, 0.6f)),
                                 Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), 0.0f);
    }

    prepareHud(fade.buttons, fade.score);
    // Has to follow the queueing above, so that this frame's items are included.
    g_render_mgr.sync();
}

// The buttons and the score fade separately. `flip` picks the column of the position tables, and
// the same flag decides which side panel fades with which group.
void Game::prepareHud(float buttons_alpha, float score_alpha) {
    const int flip = m_hud_flip ? 1 : 0;
    const float y0 = hudRowCentre();
    const float ref_w = static_cast<float>(g_screen_ref_size.x);

    if ((g_overrides & OVERRIDE_HIDE_HUD) == 0) {
        float reset_scale = 1.0f;
        float reset_dy = 0.0f;
        Vector4<float> reset_color = g_button_color_up;
        if (m_reset_recommended) {
            const ResetPulse pulse = resetPulse(m_reset_pulse_phase);
            reset_color = pulse.color;
            reset_scale = pulse.scale;
            reset_dy = growAway(static_cast<float>(hudDisplaySize(m_reset_button_texture).y), reset_scale,
                                m_hud_on_top);
        }
        // A lit button overrides the pulse's colour but keeps its scale and shift, so it goes on
        // pulsing while lit.
        if (m_reset_lit) {
            reset_color = g_button_color_down;
        }
        renderHudElement(m_reset_button_texture,
                         Vector2<float>(static_cast<float>(g_reset_pos[flip]), y0 + reset_dy),
                         withAlpha(reset_color, buttons_alpha), reset_scale, 0);

        // Elements are placed by their left edge, so each panel shows 144 units whatever its
        // width: one 200 wide starts at -56 on the left, and at 336 on the right of a reference
        // width of 480. Unflipped, the left panel belongs to the score.
        const float wp = static_cast<float>(hudDisplaySize(m_hud_panel_texture).x);
        renderHudElement(m_hud_panel_texture, Vector2<float>(144.0f - wp, y0),
                         withAlpha(g_hud_color, m_hud_flip ? buttons_alpha : score_alpha), 1.0f, -1);
        renderHudElement(m_hud_panel_texture, Vector2<float>(ref_w - 144.0f, y0),
                         withAlpha(g_hud_color, m_hud_flip ? score_alpha : buttons_alpha), 1.0f, -1);

        const Vector4<float> score_color = withAlpha(g_hud_color, score_alpha);
        const float hn = static_cast<float>(hudDisplaySize(m_score_text_texture).y);
        const float score_x = static_cast<float>(g_score_pos[flip]);
        renderHudElement(m_score_icon_texture, Vector2<float>(score_x, y0), score_color, 1.0f, 0);
        // Only the number pops, not its icon; growAway keeps the enlarged text from crossing the
        // screen's edge.
        const float sn = hudPopScale(m_score_flash_timer);
        renderHudElement(m_score_text_texture,
                         Vector2<float>(score_x + static_cast<float>(hudDisplaySize(m_score_icon_texture).x),
                                        y0 + growAway(hn, sn, m_hud_on_top)),
                         score_color, sn, 1);

        const float best_x = static_cast<float>(g_best_pos[flip]);
        const float best_icon_w = static_cast<float>(hudDisplaySize(m_best_icon_texture).x);
        renderHudElement(m_best_icon_texture, Vector2<float>(best_x, y0), score_color, 1.0f, 0);
        // The shift uses the height measured on the score text, so both numbers are taken to be
        // equally tall.
        const float sb = hudPopScale(m_best_flash_timer);
        renderHudElement(m_best_text_texture,
                         Vector2<float>(best_x + best_icon_w, y0 + growAway(hn, sb, m_hud_on_top)),
                         score_color, sb, 1);

        // The firework waits until the best-score animation timer has run out, and shows only in
        // the outro of a level that set a new best.
        if (m_state == LEVEL_OUTRO && m_new_best && m_best_animation_timer <= 0.0f) {
            const float best_w = static_cast<float>(hudDisplaySize(m_best_text_texture).x);
            const float fw = static_cast<float>(hudDisplaySize(m_firework_texture).x);
            const Vector4<float> tint(g_best_animation_color.x * g_hud_color.x,
                                      g_best_animation_color.y * g_hud_color.y,
                                      g_best_animation_color.z * g_hud_color.z,
                                      g_best_animation_color.w * score_alpha * g_hud_color.w);
            // Centred over icon and number together: with best_x 100, icon 30, text 50 and
            // firework 60, x is 100 + 40 - 30 = 110.
            renderHudElement(m_firework_texture,
                             Vector2<float>(best_x + (best_icon_w + best_w) / 2.0f - fw / 2.0f,
                                            y0 + g_best_animation_offset[m_hud_on_top ? 1 : 0]),
                             tint, 1.5f, 2);
        }
    }

    // Outside the hide-HUD test, so the menu button stays when a level hides the rest.
    renderHudElement(m_menu_button_texture, Vector2<float>(static_cast<float>(g_menu_pos[flip]), y0),
                     withAlpha(m_menu_lit ? g_button_color_down : g_button_color_up, buttons_alpha), 1.0f, 0);
}

// Null means the level's name, while an empty string is drawn as empty. The reference is to the
// shared loader: the next title request replaces the image, so use or copy it before then.
const image::Image& Game::getTitleImage(const char* text) const {
    loadTextOrNothing(text != nullptr ? std::string(text) : m_level_name, titleFont());
    return g_text_loader;
}

// The prefix is joined without a separator, so it must bring its own space. The result shares the
// loader with getTitleImage.
const image::Image& Game::getTitleImageWithPrefix(const char* prefix) const {
    loadTextOrNothing(std::string(prefix != nullptr ? prefix : "") + m_level_name, titleFont());
    return g_text_loader;
}

// The name is stored only once its texture has loaded, so a non-empty name stands for a loaded
// image, and a name that failed is tried again on the next call. Setting the current name again
// does nothing and publishes no notice.
void Game::setBackground(const char* name) {
    const std::string_view given = name != nullptr ? name : "";
    // A name longer than any image's names none: it is not copied or looked up.
    const bool tooLong = given.size() > platform::kMaxNameBytes;
    const std::string wanted(tooLong ? std::string_view() : given);
    // An overlong name has become an empty `wanted`, which would equal the name when no background
    // is set; the tooLong test keeps that case from returning before the message and the notice.
    if (!tooLong && wanted == m_background_name) {
        return;
    }
    releaseTexture(m_background_texture);
    m_background_name.clear();
    if (tooLong) {
        static bool logged = false;
        if (!logged) {
            dbg::print("Background names are at most %zu bytes; one of %zu bytes names no image\n",
                       platform::kMaxNameBytes, given.size());
        }
        logged = true;
    }
    // Reached both for a request to clear the background and for an overlong name.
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

// clearLevel calls this before it clears the current background, and only if there is one. The
// colour is taken over even when the name is null or empty.
void Game::setLastBackground(const char* name, Color<float> color) {
    m_last_background_color = color;
    releaseTexture(m_last_background_texture);
    if (name != nullptr && name[0] != '\0') {
        m_last_background_texture = opengl::TextureMgr::getTexture(backgroundImageName(name), false);
    }
}

// Empty when no image is loaded. The pointer is into the stored name and does not survive a change
// of background; clearLevel makes a copy first for that reason.
const char* Game::getBackgroundName() const {
    return m_background_name.c_str();
}

Color<float> Game::getBackgroundColor() const {
    return m_background_color;
}

} // namespace zd2
