// printf-style formatting without varargs.
//
// Role: Qit::format(fmt, args...) builds a text from a printf-style format and typed arguments; the log
// handles (Qit::log) and the traces that quote formatted texts use it. Each argument is captured with
// its kind: integers and doubles keep their value, so "%d", "%5u", "%08x" and "%.2f" format as printf
// would; anything else is made text (strings as they are, objects by their stringValue() or their
// stream operator), and a conversion given a text prints the text (with width and '-' applied).
//
// Safe by construction: a placeholder without an argument prints as written, extra arguments are
// ignored, and no argument is ever read with the wrong type.
//
// Usage:
//   std::string s = Qit::format("chip: %s, table: %d, index: %d", name, 5, 17);
#pragma once

#include <concepts>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Qit {

// One captured argument.
struct FormatArg {
  enum class Kind { signedInt, unsignedInt, floating, text };
  Kind kind = Kind::text;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0.0;
  std::string s;
};

template <class T>
concept HasStringValue = requires(T const& t) {
  { t.stringValue() } -> std::convertible_to<std::string>;
};

template <class T>
concept Streamable = requires(std::ostream& os, T const& t) {
  os << t;
};

// The text of a value as a log argument: strings as they are, booleans as "true"/"false", numbers in
// decimal, objects by stringValue() or their stream operator.
template <class T>
std::string argumentText(T const& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_convertible_v<T const&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_integral_v<D>) {
    return std::to_string(
        static_cast<std::conditional_t<std::is_signed_v<D>, long long, unsigned long long>>(value));
  } else if constexpr (HasStringValue<D>) {
    return std::string(value.stringValue());
  } else if constexpr (Streamable<D>) {
    std::ostringstream os;
    os << value;
    return os.str();
  } else {
    static_assert(std::is_enum_v<D>, "a format argument needs a text form");
    return std::to_string(static_cast<long long>(value));
  }
}

template <class T>
FormatArg formatArg(T const& value) {
  using D = std::decay_t<T>;
  FormatArg a;
  a.kind = FormatArg::Kind::text;
  if constexpr (std::is_same_v<D, bool>) {
    a.kind = FormatArg::Kind::unsignedInt;
    a.u = value ? 1 : 0;
    a.s = value ? "true" : "false";
  } else if constexpr (std::is_same_v<D, char>) {
    a.kind = FormatArg::Kind::signedInt;
    a.i = static_cast<unsigned char>(value);
    a.s = std::string(1, value);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.kind = FormatArg::Kind::signedInt;
    a.i = value;
  } else if constexpr (std::is_integral_v<D>) {
    a.kind = FormatArg::Kind::unsignedInt;
    a.u = value;
  } else if constexpr (std::is_enum_v<D> && !HasStringValue<D> && !Streamable<D>) {
    a.kind = FormatArg::Kind::signedInt;
    a.i = static_cast<std::int64_t>(value);
  } else if constexpr (std::is_floating_point_v<D>) {
    a.kind = FormatArg::Kind::floating;
    a.d = value;
  } else {
    a.s = argumentText(value);
  }
  return a;
}

// Fills `fmt` from captured arguments (see the header comment).
std::string formatArgs(std::string_view fmt, std::vector<FormatArg> const& args);

template <class... Args>
std::string format(std::string_view fmt, Args const&... args) {
  return formatArgs(fmt, std::vector<FormatArg>{formatArg(args)...});
}

}  // namespace Qit
