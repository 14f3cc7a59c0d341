/*
 * Parses the ini-style text of online.conf into a map of sections and answers lookups from it.
 * load() reads the file and hands its text to parse(), which fills m_sections; value() looks
 * there, and secret() and has() are built on value(). shared() keeps one instance in a
 * function-local slot, loaded on the first call, and reloadShared() empties the slot so that the
 * next call loads again. When the file is missing or cannot be read the map stays empty, and a
 * lookup of an absent entry gives an empty string.
 */
#include "online/settings/settings.h"

#include "platform/private_file.h"
#include "platform/log.h"

#include <cstdlib>
#include <memory>

namespace online {

namespace {

// Gives back a view into the caller's buffer, so the buffer must outlive it. Stripping "\r" lets a
// file with CRLF line ends parse like one with plain newlines.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// An empty slot means "not loaded yet"; shared() and reloadShared() both work through it.
std::unique_ptr<Settings>& sharedSlot() {
    static std::unique_ptr<Settings> slot;
    return slot;
}

} // namespace

const char* Settings::templateText() {
    return "# Online services of Zandoro 2. This file is private to you (mode 0600): keep it so.\n"
           "# One section per service; leave a value empty when you have none. See docs/online.md.\n"
           "\n"
           "[plus]\n"
           "# The social network. Without base_url, players, scores and awards stay on this computer.\n"
           "base_url =\n"
           "client_key =\n"
           "client_secret =\n"
           "\n"
           "[analytics]\n"
           "# Counts of what happens in the game (levels started, options changed), kept in a small queue\n"
           "# and sent in batches to endpoint (https). Without an endpoint nothing leaves this computer;\n"
           "# enabled = no turns analytics off and removes the queue.\n"
           "enabled = yes\n"
           "endpoint =\n"
           "app_key =\n"
           "\n"
           "[library]\n"
           "# The game library's newer catalogue comes from this https host; empty: the shipped one only.\n"
           "update_host =\n"
           "\n"
           "[facebook]\n"
           "# Posting scores and awards to Facebook. Without base_url (https), app_key and app_secret the\n"
           "# Facebook buttons say that posting is not available.\n"
           "base_url =\n"
           "app_key =\n"
           "app_secret =\n"
           "\n"
           "[twitter]\n"
           "# Tweeting scores and awards. Without base_url (https), consumer_key and consumer_secret the\n"
           "# Twitter buttons say that posting is not available.\n"
           "base_url =\n"
           "consumer_key =\n"
           "consumer_secret =\n";
}

std::string Settings::configDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts: "/home/a/cfg" gives "/home/a/cfg/zandoro2", while a relative
    // or empty value falls through to HOME.
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/zandoro2";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.config/zandoro2";
}

std::string Settings::defaultPath() {
    return configDir() + "/online.conf";
}

Settings Settings::load(const std::string& path) {
    Settings settings;
    // Stored before the read, so path() answers even when the file is missing or unreadable.
    settings.m_path = path;
    std::string text, error;
    switch (platform::readPrivateFile(path, text, kMaxFileBytes, &error)) {
    case platform::ReadStatus::Ok:
        settings.parse(text);
        break;
    // The template is not parsed here, so on this run even "enabled" reads as empty; a later load
    // of the written file finds "yes".
    case platform::ReadStatus::Missing:
        // The template is only there for the player to fill in: writing it need not hold up the launch.
        platform::writePrivateFileSoon(path, templateText());
        break;
    case platform::ReadStatus::Failed:
        platform::log(platform::LogLevel::Warning, "online: settings not read: %s", error.c_str());
        break;
    }
    return settings;
}

// The reference is good until reloadShared() destroys the object, so callers take what they need
// and do not keep it.
const Settings& Settings::shared() {
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<Settings>(load(defaultPath()));
    return *slot;
}

void Settings::reloadShared() {
    sharedSlot().reset();
}

void Settings::parse(std::string_view text) {
    std::string section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // When no newline is left, end is npos and substr takes the rest, so a last line without a
        // newline is still parsed.
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[plus]" the bracket is at 5 and the name is the 4 characters from 1. A header
            // without "]" empties the section, and the keys under it are skipped until the next
            // header.
            section = close == std::string_view::npos ? std::string() : std::string(trim(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || section.empty())
            continue;
        const std::string_view key = trim(line.substr(0, eq));
        // A repeated key takes its last value. A "#" after the "=" is part of the value, not a
        // comment.
        if (!key.empty())
            m_sections[section].insert_or_assign(std::string(key), std::string(trim(line.substr(eq + 1))));
    }
}

std::string Settings::value(std::string_view section, std::string_view key) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

Secret Settings::secret(std::string_view section, std::string_view key) const {
    return Secret(value(section, key));
}

// A key that is present but left blank, such as "client_key =", counts as absent.
bool Settings::has(std::string_view section, std::string_view key) const {
    return !value(section, key).empty();
}

// Makes the section when it is missing. Nothing is trimmed here, unlike in parse().
void Settings::set(std::string_view section, std::string_view key, std::string value) {
    m_sections[std::string(section)].insert_or_assign(std::string(key), std::move(value));
}

} // namespace online
