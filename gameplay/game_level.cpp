// Level loading and clearing of the game object.

#include "core/debug.h"
#include "core/file.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua/resource_chunk.h"
#include "core/strings.h"
#include "gameplay/game.h"
#include "gameplay/debug_switches.h"
#include "gameplay/game_world.h"
#include "gameplay/level_budget.h"
#include "gameplay/level_script.h"
#include "gameplay/level_sounds.h"
#include "gameplay/script_pass.h"
#include "gameplay/zd2lua.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "media/opengl/texture_mgr.h"

namespace zd2 {

namespace {

/// The largest level file read: the largest the game ships is under 4 KB. A file past it is refused
/// before any of it is read, so that a huge (or sparse) file costs neither the memory nor the time.
constexpr std::uint64_t kMaxLevelBytes = std::uint64_t(1) << 20;

enum class LevelRead { Read, Unreadable, TooLarge };

/// The whole of a regular level file of at most kMaxLevelBytes.
LevelRead readLevelText(const std::string& path, std::string& text) {
    file::File file;
    file.setPath(path);
    if (!file.openReadOnly()) {
        return LevelRead::Unreadable;
    }
    const std::uint64_t size = file.getSize();
    if (size > kMaxLevelBytes) {
        return LevelRead::TooLarge;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!file.read(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()))) {
        return LevelRead::Unreadable;
    }
    text = std::move(bytes);
    return LevelRead::Read;
}

} // namespace

void Game::dropLevelPointers() {
    // These point into objects that the object manager is about to delete.
    m_trans_anims.clear();
    m_transition_well = nullptr;
    m_smoke_cannon = nullptr;
    m_pending_cannon = nullptr;
    m_pending_ragdoll = nullptr;
}

void Game::clearLevel() {
    // The sounds the level started end with it, and give back the files they hold open.
    releaseLevelSounds();
    ParticleManager::reset();
    dropLevelPointers();
    game_world::clearObjects();
    g_render_mgr.clear();
    game_world::setKillRadius(600.0f);
    setGravity(0.0f, 1.0f);
    if (!m_background_name.empty()) {
        const std::string name = m_background_name;
        setLastBackground(name.c_str(), m_background_color);
    }
    setBackground("");
    setBackgroundColor(Color<float>(1.0f, 1.0f, 1.0f, 1.0f));
    setLevelName("Untitled");
    setHudOnTop(false);
    setHudFlip(false);
    setLevelTransition(RETRO);
    g_overrides = 0;
    m_new_best = false;
    m_startup_crosshair_pending = false;
    m_best_animation_timer = 0.0f;
    // What the level switched on for debugging, and everything it left in Lua, go with it: the next
    // level starts with the memory the game had before this one.
    restoreDebugSwitches();
    releaseLevelEnvironment();
    LevelBudget::levelCleared();
}

void Game::reset() {
    stopSimulation();
    clearLevel();
    m_ragdolls_fired = 0;
    m_shown_ragdolls_fired = -1;
    m_best_score = 0;
    m_shown_best_score = -1;
    m_score_flash_timer = 0.0f;
    m_best_flash_timer = 0.0f;
    m_reset_pulse_phase = 0.0;
    m_ignore_touch_frames = 0;
    m_outro_elapsed = 0.0;
    m_transition_timer = -1.0f;
    m_reset_pressed = false;
    m_reset_lit = false;
    m_menu_pressed = false;
    m_menu_lit = false;
    m_crosshair_position = g_crosshair_offscreen;
    m_last_crosshair_position = g_crosshair_offscreen;
}

bool Game::runLevelChunk(const char* data, size_t size, const char* chunkName, bool allowBinary) {
    if (lbl::L == nullptr) {
        return false;
    }
    // A new level starts with scripts allowed to run again; a load that ends in a fault is reported as
    // a failed load, not once more as a fault of the level after it.
    lbl::ClearFault();
    const bool ran = runLevelScript(data, size, chunkName, allowBinary);
    lbl::ClearFault();
    return ran;
}

void Game::endLevelPastItsLimits(const char* why) {
    dbg::print("Error: %s: the level ends\n", why);
    lbl::ClearFault();
    stopSimulationEvent.publish();
    clearLevelEvent.publish();
    m_level_load_failed = true;
    levelFailedEvent.publish();
}

void Game::loadLevel(const char* name) {
    if (name == nullptr) {
        return;
    }
    std::string chosen;
    const std::string candidates[2] = {name, str::format("lvl/%s.lvl", name)};
    for (const std::string& candidate : candidates) {
        if (file::FileMgr::fileExists(candidate)) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.empty()) {
        dbg::print("Error: Level does not exist: %s\n", name);
        m_level_load_failed = true;
        return;
    }
    loadLevelFile(chosen.c_str());
}

void Game::loadLevelFromAbsolutePath(const char* path) {
    if (path == nullptr || !file::FileMgr::fileExists(path)) {
        dbg::print("Error: Level does not exist: %s\n", path ? path : "(none)");
        m_level_load_failed = true;
        return;
    }
    loadLevelFile(path);
}

void Game::loadLevelFile(const char* path) {
    // Teardown events the level publishes while it loads wait until the whole load is done.
    ScriptPass pass;
    clearLevel();
    LevelBudget::levelLoading();
    const std::string absolute = file::FileMgr::getAbsolutePath(path);
    std::string text;
    m_level_load_failed = true;
    const LevelRead read = readLevelText(absolute, text);
    if (read == LevelRead::TooLarge) {
        dbg::print("Error: Level file larger than %u bytes: %s\n", static_cast<unsigned>(kMaxLevelBytes),
                   absolute.c_str());
    } else if (read != LevelRead::Read) {
        dbg::print("Error: Failed to read level file: %s\n", absolute.c_str());
    } else if (!runLevelChunk(text.data(), text.size(), path,
                              lbl::ChunkModeForFile(absolute) == lbl::ChunkMode::TextOrBinary)) {
        dbg::print("Error: Failed to load level: %s\n", absolute.c_str());
    } else {
        m_level_load_failed = false;
        if (!text.empty() && text[0] == '-') {
            parseLevelScript(text);
        }
    }
    opengl::TextureMgr::collectGarbage();
    LevelBudget::levelLoaded();
}

void Game::loadLevelFromMemory(const InMemoryLevel* level) {
    if (level == nullptr) {
        m_level_load_failed = true;
        return;
    }
    ScriptPass pass;
    clearLevel();
    LevelBudget::levelLoading();
    // Bytes from memory have no file to vouch for them: text only.
    if (level->data != nullptr && level->size > kMaxLevelBytes) {
        dbg::print("Error: Level in memory larger than %u bytes\n", static_cast<unsigned>(kMaxLevelBytes));
    }
    m_level_load_failed = level->data == nullptr || level->size > kMaxLevelBytes ||
                          !runLevelChunk(level->data, level->size, "loadLevelFromMemory", false);
    if (m_level_load_failed) {
        dbg::print("Error: Failed to load level of size %d from memory\n", static_cast<int>(level->size));
    }
    opengl::TextureMgr::collectGarbage();
    LevelBudget::levelLoaded();
}

} // namespace zd2
