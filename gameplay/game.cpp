/*
 * Starts and stops the running game and holds globals its parts share. The constructor subscribes
 * initialize alone; when that event arrives, initialize installs the hooks, connects the other
 * handlers, then starts the timer, search paths, options, textures, sounds, Lua and ODE, in that
 * order. From then on published events drive the game through those handlers. shutdown forgets the
 * pointers into the level, clears the objects, returns the textures and lets initialize run again.
 * m_texture_generation ties the texture fields to the registry that made them.
 */
#include "gameplay/game.h"

#include "core/debug.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua_ready.h"
#include "core/random.h"
#include "core/storage/file_backend.h"
#include "core/timer.h"
#include "gameplay/game_options.h"
#include "gameplay/game_world.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "gameplay/zd2lua.h"
#include "media/image/image.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_unit.h"
#include "media/sound/sound_mgr.h"
#include "world/collision.h"
#include "world/reset_request.h"
#include "world/object_kinds.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <ctime>

namespace zd2 {

int g_overrides = 0;
bool g_laser_sight_enabled = false;
const Vector2<float> g_crosshair_offscreen{-10000.0f, -10000.0f};
const float g_best_animation_start = 0.5f * g_level_outro_duration;

// Constructed before main, so the constructor only sets fields and subscribes one handler; all
// work with files, GL or Lua waits for "initialize".
Game g_game;

namespace {

/// Calls a handler that takes its payload by pointer from a typed event.
template <class T, void (Game::*Handler)(const T*)> void byPointer(void* user, const T& payload) {
    (static_cast<Game*>(user)->*Handler)(&payload);
}

} // namespace

void onLaserSightChanged(void*, const bool& on) {
    g_laser_sight_enabled = on;
}

// The names stand in the order of State, with its last value as the bound: 2 gives "PLAYING", 5
// gives "?". A state added at the end needs both a name and a new bound.
const char* Game::stateName(int state) {
    static const char* const names[] = {"IDLE", "LEVEL_INTRO", "PLAYING", "LEVEL_COMPLETE", "LEVEL_OUTRO"};
    return state >= 0 && state <= LEVEL_OUTRO ? names[state] : "?";
}

const char* Game::levelTransitionName(int transition) {
    static const char* const names[] = {"Game.RETRO", "Game.IMPLOSION", "Game.EXPLOSION"};
    // A stored value outside the table (scripts may set any int) gets a name of its own instead of a
    // read past the table.
    return transition >= 0 && transition < NUM_TRANSITIONS ? names[transition] : "Game.UNKNOWN";
}

namespace {
void recommendResetOfGame() {
    g_game.recommendReset();
}
bool collisionSoundsPlaying() {
    return g_game.getState() == Game::PLAYING;
}
} // namespace

// The list sets the bit-fields; the other members take the defaults at their declarations. m_state
// has four bits, room for 0 to 15, and the states use 0 to 4.
Game::Game()
    : m_state(IDLE), m_crosshair_active(false), m_hud_on_top(true), m_hud_flip(false), m_reset_pressed(false),
      m_reset_lit(false), m_menu_pressed(false), m_menu_lit(false), m_reset_recommended(false),
      m_new_best(false), m_startup_crosshair_pending(false) {
    g_overrides = 0;
    initializeEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::initialize));
}

Game::~Game() = default;

void Game::installHooks() {
    registerObjectKinds();
    setResetRecommender(&recommendResetOfGame);
    g_collision_sounds_playing = &collisionSoundsPlaying;
    ParticleManager::m_active_cannon_position = &game_world::activeCannonPosition;
}

void Game::subscribeHandlers() {
    // Connected before GameOptions::init runs, so a value published while the options load already
    // reaches g_laser_sight_enabled.
    GameOptions::onLaserSightChanged.subscribe(
        evt::Event<bool>::functionCallback(&onLaserSightChanged, nullptr));
    onTouchDownEvent.subscribe(
        evt::Event<Touch>::functionCallback(&byPointer<Touch, &Game::onTouchDown>, this));
    onTouchMovedEvent.subscribe(
        evt::Event<Touch>::functionCallback(&byPointer<Touch, &Game::onTouchMove>, this));
    onTouchUpEvent.subscribe(evt::Event<Touch>::functionCallback(&byPointer<Touch, &Game::onTouchUp>, this));
    onTouchCancelEvent.subscribe(
        evt::Event<Touch>::functionCallback(&byPointer<Touch, &Game::onTouchCancel>, this));
    updateEvent.subscribe(evt::Event<double>::functionCallback(&byPointer<double, &Game::update>, this));
    physicsEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::performPhysics));
    renderEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::render));
    shutdownEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::shutdown));
    clearLevelEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::clearLevel));
    resetCrosshairEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::resetCrosshair));
    loadLevelEvent.subscribe(evt::memberCallback(this, &Game::loadLevel));
    loadLevelFromPathEvent.subscribe(evt::memberCallback(this, &Game::loadLevelFromAbsolutePath));
    loadLevelFromMemoryEvent.subscribe(evt::Event<InMemoryLevel>::functionCallback(
        &byPointer<InMemoryLevel, &Game::loadLevelFromMemory>, this));
    startLevelEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::startLevel));
    startSimulationEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::startSimulation));
    stopSimulationEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::stopSimulation));
    cameraZoomInEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::cameraZoomIn));
    cameraZoomOutEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::cameraZoomOut));
    // The level-object classes set themselves up on "luaReady" before the game's own class does.
    evt::subscribeLuaReadySetups();
    evt::subscribe("luaReady", evt::memberCallback(this, &Game::setupLua));
    targetHitEvent.subscribe(evt::Event<void>::memberCallback(this, &Game::targetHit));
    cannonSwitchEvent.subscribe(
        evt::Event<CannonInfo>::functionCallback(&byPointer<CannonInfo, &Game::cannonSwitch>, this));
    setScreenSizeEvent.subscribe(
        evt::Event<Vector2<float>>::functionCallback(&byPointer<Vector2<float>, &Game::setScreenSize>, this));
}

void Game::initialize() {
    // Once per run: a level script may publish "initialize", which would restart Lua, the textures and
    // the options under the chunk that is running. After "shutdown" the game may start again.
    if (m_initialized) {
        dbg::print("Warning: the game is running already; \"initialize\" ignored\n");
        return;
    }
    // Set before the work below, so an "initialize" published during the start is turned away too.
    m_initialized = true;
    installHooks();
    subscribeHandlers();
    rnd::seed(static_cast<int>(std::time(nullptr)));
    timer::init();

    // The data folder alone, never the user's current directory nor a folder above the data: everything
    // the game ships is inside it, and a folder above it may be one anybody can write to (a build under
    // the system's temporary folder), whose scripts and sounds would otherwise be taken for the game's.
    file::FileMgr::platformInit();
    const std::string preload = file::FileMgr::getAbsolutePath("sound_to_preload");
    if (!preload.empty()) {
        file::FileMgr::addPath(preload);
    }

    image::Image::registerPathForImages("img", true);

    GameOptions::init(new storage::FileBackend("options.plist", false));

    opengl::TextureMgr::init();
    opengl::TextureMgr::m_auto_mipmap_generation = true;
    opengl::RendererMgr::init();
    // Mixes by source alpha: at 0.25 a pixel takes a quarter of the new colour and keeps three
    // quarters of the old. With the depth test off, later drawing covers earlier drawing.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (opengl::TextureUnit* unit = opengl::TextureMgr::getUnit(0)) {
        unit->activate();
    }
    // Coordinate replacement belongs to the active texture unit, hence the activation of unit 0
    // above. It spreads the whole texture over each point sprite; without it a sprite would sample
    // one coordinate throughout.
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);

    // A second initialize in the same process takes its textures afresh: the old ones go back first.
    releaseTextures();
    // Stored only after releaseTextures, which compares the old number with the registry's present
    // one. Stored earlier, it would make textures of a registry that is gone look current.
    m_texture_generation = opengl::TextureMgr::generation();
    m_crosshair_texture = opengl::TextureMgr::getTexture("img/crosshair", true);
    m_laser_texture = opengl::TextureMgr::getTexture("img/laser", true);
    m_score_icon_texture = opengl::TextureMgr::getTexture("img/Hud_RD", true);
    m_best_icon_texture = opengl::TextureMgr::getTexture("img/Hud_Best", true);
    m_menu_button_texture = opengl::TextureMgr::getTexture("img/Menu_btn", true);
    m_reset_button_texture = opengl::TextureMgr::getTexture("img/Reset_icn", true);
    m_hud_panel_texture = opengl::TextureMgr::getTexture("img/New_Hud", true);
    m_title_texture = opengl::TextureMgr::createTexture();
    m_score_text_texture = opengl::TextureMgr::createTexture();
    m_best_text_texture = opengl::TextureMgr::createTexture();
    m_firework_texture = opengl::TextureMgr::getTexture("img/FireWork_ss", true);
    if (m_firework_texture != nullptr) {
        m_firework_texture->m_loops = false;
    }

    game_world::loadRagdollTextures();

    sound::SoundMgr::init();
    {
        GameOptions options;
        // Writing the setting back unchanged sends it through the setter, now that the sound
        // manager is up.
        options.setMusicOn(options.isMusicOn());
    }
    const double preloadStart = timer::getTime();
    sound::SoundMgr::preloadSoundBuffers("sound_to_preload/snd", "*");
    dbg::print("Time taken to preload the sounds:%f seconds\n", timer::getTime() - preloadStart);

    initializeLua();
    // Skipped when Lua did not start or no marshaller for Vector2 is set. The first call hands Lua
    // the value and the second names it, so the pair must stay together.
    if (lbl::L != nullptr && lbl::Marshal<Vector2<float>>::pfnOut != nullptr) {
        lbl::Marshal<Vector2<float>>::pfnOut(
            lbl::L, Vector2<float>(static_cast<float>(g_screen_size.x), static_cast<float>(g_screen_size.y)));
        lbl::SetLuaObject("screen_size");
    }

    // Covers the calling thread only, as ODE keeps data per thread; another thread that uses ODE
    // needs its own set-up.
    initODEForCurrentThread();
}

void Game::shutdown() {
    m_initialized = false;
    // The game's pointers into the level go first, while the objects still exist; after
    // clearObjects they would dangle.
    dropLevelPointers();
    game_world::clearObjects();
    releaseTextures();
    m_background_name.clear();
}

void Game::releaseTexture(opengl::Texture*& texture) {
    // Textures taken at generation 1 are not given back once the registry stands at 2, since that
    // registry never made them. The field becomes null either way.
    if (m_texture_generation == opengl::TextureMgr::generation())
        opengl::TextureMgr::releaseTexture(texture);
    texture = nullptr;
}

void Game::releaseTextures() {
    // The fields are listed by address so that releaseTexture can null each one. A texture field
    // added to the class belongs here too, or it keeps its pointer past shutdown.
    for (opengl::Texture** texture :
         {&m_background_texture, &m_last_background_texture, &m_crosshair_texture, &m_score_icon_texture,
          &m_score_text_texture, &m_best_icon_texture, &m_best_text_texture, &m_firework_texture,
          &m_menu_button_texture, &m_reset_button_texture, &m_hud_panel_texture, &m_title_texture,
          &m_laser_texture})
        releaseTexture(*texture);
}

void Game::render() {
    g_render_mgr.render();
}

void Game::setScreenSize(const Vector2<float>* size) {
    if (size != nullptr) {
        // The zd2:: is needed: the bare name would find this member function instead of the free
        // one. Fractions are cut off, so 320.7 becomes 320.
        zd2::setScreenSize(static_cast<int>(size->x), static_cast<int>(size->y));
    }
}

void Game::cameraZoomIn() {
    setCameraScale(getCameraScale() * 0.9f);
}

void Game::cameraZoomOut() {
    // Divides by the factor cameraZoomIn multiplies by, so a step in and a step out cancel but for
    // rounding: 1.0 to 0.9 and back. Multiplying by 1.1 would end at 0.99.
    setCameraScale(getCameraScale() / 0.9f);
}

const char* Game::getLevelName() const {
    // The pointer lies inside m_level_name and goes stale when the name changes; copy the text to
    // keep it.
    return m_level_name.c_str();
}

} // namespace zd2
