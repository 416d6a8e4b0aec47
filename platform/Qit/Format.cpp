/*
 * Expands a printf-style format against captured arguments in one left-to-right pass. Plain
 * characters are copied, and each placeholder is parsed into flags, width, precision and
 * conversion letter. The letter and the argument's kind together choose between snprintf, through
 * printed(), and plain text, through padded(). A rebuilt specification keeps the type snprintf
 * reads equal to the type passed.
 */
#include "Qit/Format.h"

#include <cinttypes>
#include <cstdio>

namespace Qit {

namespace {

// Applies width and the '-' flag to a text (a precision truncates it, as for "%.3s").
std::string padded(std::string text, std::string_view flags, int width, int precision) {
  // A precision of -1 means none was given, while 0 cuts the text to nothing.
  if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text.resize(precision);
  if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
    std::size_t const pad = width - text.size();
    if (flags.find('-') != std::string_view::npos)
      text.append(pad, ' ');
    else
      text.insert(0, pad, ' ');
  }
  return text;
}

std::string printed(std::string const& spec, auto value) {
  char buf[128];
  // snprintf returns the full length without the terminator, even when the buffer was too small.
  // For a result of 200 characters the second call gets 201 bytes, and the terminator is then cut
  // off.
  int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, n);
  std::string out(n + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(n);
  return out;
}

}  // namespace

std::string formatArgs(std::string_view fmt, std::vector<FormatArg> const& args) {
  std::string out;
  out.reserve(fmt.size() + 16 * args.size());
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    std::size_t j = i + 1;
    std::size_t const flagsAt = j;
    while (j < fmt.size() && std::string_view("-+ #0").find(fmt[j]) != std::string_view::npos) ++j;
    std::string_view const flags = fmt.substr(flagsAt, j - flagsAt);
    // Digits are taken until the value reaches 1000, so a width stays at or below 9999. In
    // "%12345d" the width ends as 1234 and '5' is taken as the conversion letter.
    int width = 0;
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && width < 1000)
      width = width * 10 + (fmt[j++] - '0');
    // A dot without digits means precision 0, as in printf.
    int precision = -1;
    if (j < fmt.size() && fmt[j] == '.') {
      ++j;
      precision = 0;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && precision < 1000)
        precision = precision * 10 + (fmt[j++] - '0');
    }
    while (j < fmt.size() && std::string_view("hlLqjzt").find(fmt[j]) != std::string_view::npos) ++j;
    if (j >= fmt.size() || next >= args.size()) {
      // No conversion letter, or no argument left: the placeholder stays as written.
      out.append(fmt.substr(i, (j < fmt.size() ? j + 1 : j) - i));
      i = j + 1;
      continue;
    }
    char const conv = fmt[j];
    // Any conversion letter uses up one argument, even an unknown one, which ends in the text
    // branch below.
    FormatArg const& a = args[next++];
    // The conversion rebuilt from parsed parts only, so nothing but known flags reaches snprintf.
    std::string spec = "%" + std::string(flags);
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    bool const intConv = std::string_view("diouxXc").find(conv) != std::string_view::npos;
    bool const floatConv = std::string_view("eEfFgGaA").find(conv) != std::string_view::npos;
    // Length letters in the format were skipped, since integers are held in 64 bits and "ll" is
    // added instead: "%hhd" given 300 prints 300.
    if (intConv && (a.kind == FormatArg::Kind::signedInt || a.kind == FormatArg::Kind::unsignedInt)) {
      if (conv == 'c') {
        out += padded(std::string(1, static_cast<char>(a.kind == FormatArg::Kind::signedInt ? a.i : a.u)),
                      flags, width, -1);
      } else if (conv == 'd' || conv == 'i') {
        long long v = a.kind == FormatArg::Kind::signedInt ? a.i : static_cast<long long>(a.u);
        out += printed(spec + "lld", v);
      } else {
        // A negative value wraps to 64 bits, so "%x" given -1 prints sixteen f's.
        unsigned long long v =
            a.kind == FormatArg::Kind::unsignedInt ? a.u : static_cast<unsigned long long>(a.i);
        out += printed(spec + "ll" + conv, v);
      }
    } else if ((floatConv || intConv) && a.kind == FormatArg::Kind::floating) {
      // An integer conversion given a double falls back to 'g': "%d" with 2.5 prints 2.5.
      out += printed(spec + (floatConv ? conv : 'g'), a.d);
    } else if (floatConv && a.kind != FormatArg::Kind::text) {
      double v = a.kind == FormatArg::Kind::signedInt ? static_cast<double>(a.i) : static_cast<double>(a.u);
      out += printed(spec + conv, v);
    } else {
      // Booleans and chars carry a text beside their number, so true prints "true" under "%s" but
      // 1 under "%d". Other integers have an empty text and are converted here.
      std::string text = a.s;
      if (a.kind == FormatArg::Kind::signedInt && text.empty()) text = std::to_string(a.i);
      if (a.kind == FormatArg::Kind::unsignedInt && text.empty()) text = std::to_string(a.u);
      if (a.kind == FormatArg::Kind::floating) text = printed(std::string("%g"), a.d);
      out += padded(text, flags, width, conv == 's' ? precision : -1);
    }
    i = j + 1;
  }
  return out;
}

}  // namespace Qit
