#include "Qit/Strep.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Qit {

String8 enumName(EnumInfo const& info, long long value) {
  for (std::size_t i = 0; i < info.count; ++i)
    if (info.entries[i].value == value) return info.entries[i].name;
  return String8(info.printName) + "(" + std::to_string(value) + ")";
}

long long enumFromNumber(EnumInfo const& info, long long value) {
  for (std::size_t i = 0; i < info.count; ++i)
    if (info.entries[i].value == value) return value;
  throwRangeException(info.printName);
}

long long enumFromName(EnumInfo const& info, String8 const& name) {
  for (std::size_t i = 0; i < info.count; ++i)
    if (name == info.entries[i].name) return info.entries[i].value;
  throwRangeException(info.shortName);
}

void skipWhite(StrIt& it, StrIt const& end) noexcept {
  while (it != end && std::isspace(static_cast<unsigned char>(*it))) ++it;
}

bool peekChar(StrIt it, StrIt const& end, char c) noexcept {
  skipWhite(it, end);
  return it != end && *it == c;
}

void needString(StrIt& it, StrIt const& end, char const* pattern) {
  for (char const* p = pattern; *p; ++p) {
    if (*p == ' ') {
      skipWhite(it, end);
      continue;
    }
    if (it == end || *it != *p) {
      std::string want;
      for (char const* q = pattern; *q; ++q)
        if (*q != ' ') want += *q;
      throwRangeException("expected '" + want + "'");
    }
    ++it;
  }
}

String8 quoted(std::string const& s) {
  String8 out = "'";
  for (char c : s) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

String8 doubleText(double d) {
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (std::isnan(d)) return "nan";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return String8(buf, r.ptr);
}

void sequenceToValue(StrIt& it, StrIt const& end, String8* out) {
  skipWhite(it, end);
  if (it == end || *it != '\'') throwRangeException("expected a string");
  ++it;
  String8 s;
  while (true) {
    if (it == end) throwRangeException("unterminated string");
    char c = *it++;
    if (c == '\'') break;
    if (c == '\\') {
      if (it == end) throwRangeException("unterminated string");
      c = *it++;
    }
    s += c;
  }
  *out = std::move(s);
}

void sequenceToValue(StrIt& it, StrIt const& end, Name* out) {
  String8 s;
  sequenceToValue(it, end, &s);
  *out = Name(s);
}

void sequenceToValue(StrIt& it, StrIt const& end, bool* out) {
  skipWhite(it, end);
  StrIt start = it;
  while (it != end && std::isalpha(static_cast<unsigned char>(*it))) ++it;
  std::string word(start, it);
  if (word == "True" || word == "true")
    *out = true;
  else if (word == "False" || word == "false")
    *out = false;
  else {
    it = start;
    throwRangeException("expected a bool");
  }
}

namespace {
bool readDigits(StrIt& it, StrIt const& end, unsigned long long* out) {
  unsigned long long v = 0;
  StrIt start = it;
  while (it != end && std::isdigit(static_cast<unsigned char>(*it))) {
    unsigned d = static_cast<unsigned>(*it - '0');
    if (v > (~0ull - d) / 10) throwRangeException("number out of range");
    v = v * 10 + d;
    ++it;
  }
  *out = v;
  return it != start;
}
}  // namespace

void sequenceToValue(StrIt& it, StrIt const& end, long long* out) {
  skipWhite(it, end);
  bool neg = it != end && *it == '-';
  if (neg) ++it;
  unsigned long long mag;
  if (!readDigits(it, end, &mag)) throwRangeException("expected a number");
  if (neg) {
    if (mag > (1ull << 63)) throwRangeException("number out of range");
    *out = static_cast<long long>(0ull - mag);
  } else {
    *out = static_cast<long long>(mag);  // keeps the 64-bit pattern of large unsigned numbers
  }
}

void sequenceToValue(StrIt& it, StrIt const& end, unsigned long long* out) {
  long long v;
  sequenceToValue(it, end, &v);
  *out = static_cast<unsigned long long>(v);
}

void sequenceToValue(StrIt& it, StrIt const& end, double* out) {
  skipWhite(it, end);
  StrIt start = it;
  while (it != end && (std::isalnum(static_cast<unsigned char>(*it)) || *it == '-' || *it == '+' || *it == '.'))
    ++it;
  std::string word(start, it);
  if (word == "inf") {
    *out = HUGE_VAL;
    return;
  }
  if (word == "-inf") {
    *out = -HUGE_VAL;
    return;
  }
  double d = 0;
  auto r = std::from_chars(word.data(), word.data() + word.size(), d);
  if (r.ec != std::errc() || word.empty()) {
    it = start;
    throwRangeException("expected a number");
  }
  it = start + (r.ptr - word.data());
  *out = d;
}

void throwJunk(std::size_t column, String8 const& text) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "junk at column %lld deserializing ", static_cast<long long>(column));
  throwRangeException(buf + text);
}

}  // namespace Qit
