#pragma once
// printf-style formatting of texts that come from data files (translations), checked against the
// arguments before anything is formatted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

/// One argument of a checked format: an integer, a floating-point number or a text.
class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T value) : m_value(static_cast<long long>(value)) {}
    FormatArg(bool value) : m_value(static_cast<long long>(value)) {}
    FormatArg(double value) : m_value(value) {}
    FormatArg(float value) : m_value(double(value)) {}
    FormatArg(const char* value) : m_value(std::string(value != nullptr ? value : "")) {}
    FormatArg(std::string value) : m_value(std::move(value)) {}
    FormatArg(std::string_view value) : m_value(std::string(value)) {}

    Kind kind() const { return Kind(m_value.index()); }
    long long integer() const { return std::get<0>(m_value); }
    double real() const { return std::get<1>(m_value); }
    const std::string& text() const { return std::get<2>(m_value); }

private:
    std::variant<long long, double, std::string> m_value;
};

/// Formats `format` with `args` when its placeholders match them, else nothing. Placeholders:
/// %[n$][flags][width][.precision][length]conversion with the conversions d i u o x X c (an
/// integer), f F e E g G a A (a real), s @ (a text) and %% (a percent sign). Either every placeholder
/// is numbered (%1$s; the same argument may be used twice) or none is. The format matches when every
/// argument is used, each by placeholders of its own kind. Never a match: %n, %p, '*' widths, widths or
/// precisions above 4096, unknown conversions, a lone '%' at the end.
std::optional<std::string> formatChecked(std::string_view format, const std::vector<FormatArg>& args);

/// Whether `format` would format with arguments of these kinds.
bool formatMatches(std::string_view format, const std::vector<FormatArg::Kind>& kinds);

} // namespace platform
