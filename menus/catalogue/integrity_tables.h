#pragma once
// Digests of the shipped content, so that edited rooms never enter the catalogue and edited levels earn
// no stored score. The shipped tables are generated from data/rooms when the game is built
// (tools/integrity); tests install tables of their own for fixture rooms.
//
// Both tables are sorted by name in byte order (strcmp). Level names are unique across the catalogue,
// so the level table is keyed by name alone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace integrity {

/// One shipped level.
struct LevelHash {
    const char* name;        ///< file name without ".lvl"
    std::uint8_t digest[16]; ///< MD5 of the level file's bytes
};

/// One shipped room bundle.
struct RoomHash {
    const char* name;             ///< bundle directory name without ".bundle"
    std::int32_t levelCount;      ///< ".lvl" files the bundle's levels folder must hold
    std::uint8_t infoDigest[16];  ///< MD5 of "Contents/Info.plist"
    std::uint8_t orderDigest[16]; ///< MD5 of "Contents/Resources/levels/metadata.plist"
};

struct Tables {
    std::span<const LevelHash> levels;
    std::span<const RoomHash> rooms;
};

/// The tables generated from the shipped rooms.
const Tables& shippedTables();
/// The tables the checks use: the shipped ones unless a test installed others.
const Tables& currentTables();
/// Installs tables (null: the shipped ones again); they must outlive their use. Returns the tables
/// installed before.
const Tables* installTables(const Tables* tables);

/// The level file at `path` has the digest recorded for `levelName`. An unknown name or an unreadable
/// file fails.
bool levelFileIsUnmodified(const std::string& levelName, const std::string& path);
/// The bundle directory holds the recorded number of ".lvl" files and unchanged Info.plist and
/// metadata.plist. An unknown bundle name fails.
bool roomBundleIsUnmodified(const std::string& bundlePath);

/// Installs tables for the life of the object, then puts the previous ones back.
class ScopedTables {
public:
    explicit ScopedTables(const Tables& tables) : m_previous(installTables(&tables)) {}
    ~ScopedTables() { installTables(m_previous); }
    ScopedTables(const ScopedTables&) = delete;
    ScopedTables& operator=(const ScopedTables&) = delete;

private:
    const Tables* m_previous;
};

} // namespace integrity
