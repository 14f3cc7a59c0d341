/*
 * Runs a Python script as a child process and learns its port from what the child prints into a
 * pipe. The constructor blocks until that line, the end of the output or a timeout; the port then
 * serves url(), and the process id lets the destructor end and reap the child. The temporary
 * folder is shared ground: its path goes out in the arguments, and lines() reads back files from
 * it.
 */
#include "support/fake_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

std::string supportDir() {
    const char* source = std::getenv("ZD_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/support";
}

std::string replaceDir(std::string arg, const std::string& dir) {
    // Searching resumes behind the inserted path, so a path that itself held "{dir}" could not
    // loop for ever. With "/tmp/a", "{dir}/log" becomes "/tmp/a/log" and the search goes on at 6.
    for (std::size_t at = arg.find("{dir}"); at != std::string::npos; at = arg.find("{dir}", at + dir.size()))
        arg.replace(at, 5, dir);
    return arg;
}

} // namespace

FakeServer::FakeServer(const std::string& script, std::vector<std::string> args) {
    std::vector<std::string> argv{"python3", supportDir() + "/" + script};
    for (auto& a : args)
        argv.push_back(replaceDir(a, m_dir.path()));
    // These pointers reach into the strings of argv, which must stay unchanged until the exec; the
    // list is built before the fork, so the child allocates nothing for it.
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp("python3", raw.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    // The line may come in pieces. A child that exits early, as with 127 when python3 cannot be
    // run, closes its end of the pipe, and read then gives 0.
    while (m_pid > 0 && line.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        // Python can take many seconds to start on a machine busy with a parallel test run.
        if (::poll(&p, 1, 60000) <= 0)
            break;
        char buffer[64];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // "PORT 8123" gives 8123; any other line leaves the port at 0, which counts as not started.
    if (line.rfind("PORT ", 0) == 0)
        m_port = std::atoi(line.c_str() + 5);
    if (m_port <= 0)
        ADD_FAILURE() << "the fake server " << script << " did not start";
}

FakeServer::~FakeServer() {
    // The id stays -1 when no child was made, and kill with -1 would signal every process this
    // user may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string FakeServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> FakeServer::lines(const std::string& name) const {
    std::vector<std::string> out;
    std::ifstream in(m_dir.file(name));
    // A last line without its line break is still being written: it is not there yet.
    for (std::string line; std::getline(in, line) && !in.eof();)
        if (!line.empty())
            out.push_back(line);
    return out;
}

int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, which getsockname then reports; 0 is returned when
    // either call fails.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd); // bound but never listening: nothing accepts there now
    return port;
}

} // namespace test
