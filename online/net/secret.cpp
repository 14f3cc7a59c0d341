/*
 * Overwrites a secret's bytes before its string is cleared, replaced, moved from or destroyed.
 */
#include "online/net/secret.h"

#include <openssl/crypto.h>
#include <ostream>

namespace online {

namespace {

void wipe(std::string& text) {
    // OPENSSL_cleanse is not optimised away as a plain memset can be, and it must run before
    // clear() sets the size to 0.
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

} // namespace

// Moves copy and then wipe: a moved-from short string may keep its bytes in its inline buffer.
Secret::Secret(Secret&& other) noexcept : m_value(other.m_value) {
    wipe(other.m_value);
}

Secret& Secret::operator=(const Secret& other) {
    // Without this check, assigning a secret to itself would wipe the value before copying it.
    if (this != &other) {
        wipe(m_value);
        m_value = other.m_value;
    }
    return *this;
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe(m_value);
        m_value = other.m_value;
        wipe(other.m_value);
    }
    return *this;
}

Secret::~Secret() {
    wipe(m_value);
}

bool Secret::equals(std::string_view other) const {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
    if (other.size() != m_value.size())
        return false;
    return CRYPTO_memcmp(other.data(), m_value.data(), m_value.size()) == 0;
}

void Secret::clear() {
    wipe(m_value);
}

std::ostream& operator<<(std::ostream& out, const Secret& secret) {
    return out << secret.describe();
}

} // namespace online
