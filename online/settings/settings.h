#pragma once
// The online services' settings: $XDG_CONFIG_HOME/zandoro2/online.conf (default ~/.config/zandoro2),
// private to the user (0600). One section per service holds its base address, keys and secrets:
//
//     [plus]
//     base_url = https://plus.example.org/
//     client_key = ...
//     client_secret = ...
//
// Lines starting with "#" or ";" are comments; a value runs from after "=" to the end of the line,
// trimmed. Nothing secret is compiled into the game: a service without its settings is not configured
// (the social network then uses its local kit, and the other services say they are not available).
// Secrets are read only as `Secret`s, which never print their value.

#include "online/net/secret.h"

#include <map>
#include <string>
#include <string_view>

namespace online {

class Settings {
public:
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    /// $XDG_CONFIG_HOME/zandoro2 when XDG_CONFIG_HOME is absolute, else $HOME/.config/zandoro2.
    static std::string configDir();
    /// configDir() + "/online.conf".
    static std::string defaultPath();

    /// Reads the file at `path`. A missing file is created from the commented template (0600, its
    /// folder 0700) and reads as empty; an unreadable or oversized one reads as empty, with a log line.
    static Settings load(const std::string& path);

    /// The settings of this run, loaded from `defaultPath()` on first use.
    static const Settings& shared();
    /// Forgets the settings of this run, so that the next `shared()` reads the file again (tests, and
    /// a settings change while the game runs).
    static void reloadShared();

    Settings() = default;
    /// The trimmed value of `key` in `section`; "" when absent.
    std::string value(std::string_view section, std::string_view key) const;
    /// The value as a secret.
    Secret secret(std::string_view section, std::string_view key) const;
    bool has(std::string_view section, std::string_view key) const;
    /// Replaces a value in memory only (tests; the file is the user's to edit).
    void set(std::string_view section, std::string_view key, std::string value);

    /// The file these settings came from.
    const std::string& path() const { return m_path; }

    /// The text a new settings file starts with.
    static const char* templateText();

private:
    void parse(std::string_view text);

    std::string m_path;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> m_sections;
};

} // namespace online
