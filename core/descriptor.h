#pragma once
// An open file descriptor with one owner: closed when its owner lets it go, unless handed on first with
// `release` (to a decoder that closes it itself, say).

#include <unistd.h>
#include <utility>

namespace file {

class Descriptor {
public:
    Descriptor() = default;
    /// Takes the descriptor (-1: none).
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    /// Hands the descriptor on: from now on whoever received it closes it. -1 when there was none.
    int release() { return std::exchange(m_fd, -1); }
    /// Closes the descriptor now, when there is one.
    void reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace file
