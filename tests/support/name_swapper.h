#pragma once
// Two names in one folder exchanged over and over on a thread of its own (renameat2 with
// RENAME_EXCHANGE: at every moment each name leads to one of the two files). Whatever looks at one of
// the names twice in a row (checks it, then opens it by name again) is sometimes shown two different
// files: a test running such code many times against it catches the second look.

#include <atomic>
#include <string>
#include <thread>

namespace test {

class NameSwapper {
public:
    /// Starts exchanging the two paths; both must exist, on one file system. Start it in the process
    /// that runs the code under test: a forked child has no threads but the one that forked.
    NameSwapper(std::string first, std::string second);
    /// Stops; each name leads to whichever file the last exchange left it.
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    /// The exchanges made so far: none when the file system cannot exchange names.
    long exchanges() const { return m_exchanges.load(); }
    /// False once an exchange failed (it then stops).
    bool working() const { return !m_failed.load(); }

private:
    std::string m_first;
    std::string m_second;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<long> m_exchanges{0};
    std::thread m_thread;
};

} // namespace test
