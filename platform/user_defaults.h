#pragma once
// The application's small persistent settings ("user defaults"): named values in one property-list
// file of the writable folder, written atomically whenever one changes. For flags such as "the player
// has logged in to the network once" that are neither options nor player data. Main thread only.

#include "platform/plist/value.h"

#include <string>
#include <string_view>

namespace platform {

class UserDefaults {
public:
    /// The application's defaults: writableDir() + "/user_defaults.plist", read on first use.
    static UserDefaults& standard();
    /// Forgets the standard defaults so the next `standard()` reads the file again (tests).
    static void resetStandard();

    /// Defaults kept in the file at `path`. A missing file holds nothing; a damaged one is logged, holds
    /// nothing and is replaced at the first change.
    explicit UserDefaults(std::string path);

    /// The boolean under `key`; false when absent or not a boolean.
    bool boolForKey(std::string_view key) const;
    /// Sets the boolean and saves the file. False when the file could not be written (the value is kept
    /// for this run).
    bool setBool(std::string_view key, bool value);
    bool hasKey(std::string_view key) const;

    const std::string& path() const { return m_path; }

private:
    bool save() const;

    std::string m_path;
    plist::Dictionary m_values;
};

} // namespace platform
