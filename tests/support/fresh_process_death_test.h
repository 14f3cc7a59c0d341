#pragma once
// For a death test whose statement must run in a fresh process, not in a fork of the test program: a
// fork carries what this process's threads hold (the file writer's worker, a locked mutex) without the
// threads, so what the statement does would depend on the tests that ran before. In the threadsafe
// style GoogleTest runs the test again, alone, in a new process up to the statement. That process
// makes its own temporary folders: TMPDIR puts them inside `root()`, where the test looks for what
// the statement left. The style and TMPDIR are put back at the end of the scope.

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

class FreshProcessDeathTest {
public:
    FreshProcessDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~FreshProcessDeathTest() { GTEST_FLAG_SET(death_test_style, m_style); }
    FreshProcessDeathTest(const FreshProcessDeathTest&) = delete;
    FreshProcessDeathTest& operator=(const FreshProcessDeathTest&) = delete;

    const TempDir& root() const { return m_root; }

    /// The files named `name` at any depth below root(), the fresh process's folders included.
    std::vector<std::string> filesNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.path()))
            if (entry.is_regular_file() && entry.path().filename() == name)
                found.push_back(entry.path().string());
        return found;
    }

private:
    TempDir m_root;
    ScopedEnv m_tmp{"TMPDIR", m_root.path().c_str()};
    std::string m_style = GTEST_FLAG_GET(death_test_style);
};

} // namespace test
