/*
 * Keeps exchanging two file names on a background thread until it is destroyed or an exchange
 * fails.
 */
#include "support/name_swapper.h"

#include <cstdio>
#include <fcntl.h>
#include <utility>

namespace test {

NameSwapper::NameSwapper(std::string first, std::string second)
    : m_first(std::move(first)), m_second(std::move(second)) {
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            // The exchange is atomic, so neither name is ever absent; both must exist beforehand
            // or the call fails and the thread ends.
            if (::renameat2(AT_FDCWD, m_first.c_str(), AT_FDCWD, m_second.c_str(), RENAME_EXCHANGE) != 0) {
                m_failed = true;
                return;
            }
            ++m_exchanges;
        }
    });
}

NameSwapper::~NameSwapper() {
    // Set before the join, which would otherwise wait on a loop that does not end.
    m_stop = true;
    m_thread.join();
}

} // namespace test
