#pragma once
// A secret value (a client secret, a token secret, a password): it never prints its value. Streaming
// or describing one gives "(secret)" or "(none)", so a secret that reaches a log line by mistake says
// nothing. Only `reveal` gives the text, for the one place that needs it (signing, a request body).
// The bytes are wiped when the value is destroyed or replaced.

#include <iosfwd>
#include <string>
#include <string_view>

namespace online {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : m_value(std::move(value)) {}
    Secret(const Secret& other) : m_value(other.m_value) {}
    Secret(Secret&& other) noexcept;
    Secret& operator=(const Secret& other);
    Secret& operator=(Secret&& other) noexcept;
    ~Secret();

    bool empty() const { return m_value.empty(); }
    /// The value itself. Call it only where the value goes into a signature, a request or a 0600 file.
    const std::string& reveal() const { return m_value; }
    /// "(secret)" when set, "(none)" when empty; never the value.
    std::string_view describe() const { return empty() ? "(none)" : "(secret)"; }
    /// Constant-time comparison (signature checks must not leak how much of a secret matched).
    bool equals(std::string_view other) const;
    /// Wipes the value.
    void clear();

    bool operator==(const Secret& other) const { return equals(other.m_value); }

private:
    std::string m_value;
};

/// Writes `describe()`, never the value.
std::ostream& operator<<(std::ostream& out, const Secret& secret);

} // namespace online
