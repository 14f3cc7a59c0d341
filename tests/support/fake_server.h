#pragma once
// A fake remote side for the online tests: one of the Python servers in tests/support, started on a
// free loopback port for the life of the object and stopped (killed and reaped) when it goes. Each
// server gets its own temporary folder for its files (routes, request log, state). Every server logs a
// request before it answers it, so a test that has an answer finds its request in the log, however busy
// the machine.

#include "support/temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

class FakeServer {
public:
    /// Starts `python3 tests/support/<script> <args...>`; "{dir}" in an argument becomes the server's
    /// folder. Fails the current test (and `running()` is false) when the server does not report its
    /// port within ten seconds.
    explicit FakeServer(const std::string& script, std::vector<std::string> args = {});
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path = "/") const;
    /// The server's folder.
    const TempDir& dir() const { return m_dir; }
    /// The whole lines of the file `name` in the server's folder (its request log, say); empty when
    /// missing.
    std::vector<std::string> lines(const std::string& name) const;

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

/// A loopback port where nothing listens: a connection to it is refused.
int closedLoopbackPort();

} // namespace test
