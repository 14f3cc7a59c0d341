#pragma once
// The program's writable folder is read once per process: a test program that writes the player's data,
// award unlocks or options gets a folder of its own for the whole run. Use it once per program:
//
//     ::testing::Environment* const g_privateData = test::addPrivateDataFolder();

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace test {

/// $XDG_DATA_HOME pointed at a new temporary folder while the test program runs.
class PrivateDataFolder : public ::testing::Environment {
public:
    PrivateDataFolder() : m_env("XDG_DATA_HOME", m_dir.path().c_str()) {}
    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

/// Registers a private data folder with GoogleTest; the return value only keeps the registration.
inline ::testing::Environment* addPrivateDataFolder() {
    return ::testing::AddGlobalTestEnvironment(new PrivateDataFolder);
}

} // namespace test
