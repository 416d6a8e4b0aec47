#include "types/KeldaL2ValueText.h"

#include <cctype>

namespace KeldaL2::valueText {

namespace {

[[noreturn]] void expected(std::string_view what, It pos, It end) {
  std::string got = pos == end ? std::string("end of text") : "'" + std::string(1, *pos) + "'";
  Qit::throwRangeException("expected " + std::string(what) + ", found " + got);
}

}  // namespace

void writeQuoted(std::ostream& os, std::string_view s) {
  os << '\'';
  for (char c : s) {
    if (c == '\'' || c == '\\') os << '\\';
    os << c;
  }
  os << '\'';
}

void skipSpace(It& pos, It end) {
  while (pos != end && std::isspace(static_cast<unsigned char>(*pos))) ++pos;
}

void expect(It& pos, It end, std::string_view token) {
  skipSpace(pos, end);
  It p = pos;
  for (char c : token) {
    if (p == end || *p != c) expected("'" + std::string(token) + "'", p, end);
    ++p;
  }
  pos = p;
}

std::string readQuoted(It& pos, It end) {
  skipSpace(pos, end);
  if (pos == end || *pos != '\'') expected("a quoted string", pos, end);
  It p = pos + 1;
  std::string out;
  for (;;) {
    if (p == end) Qit::throwRangeException("unterminated string");
    char c = *p++;
    if (c == '\'') break;
    if (c == '\\') {
      if (p == end) Qit::throwRangeException("unterminated string");
      c = *p++;
    }
    out.push_back(c);
  }
  pos = p;
  return out;
}

std::uint64_t readUnsigned(It& pos, It end, std::uint64_t max) {
  skipSpace(pos, end);
  It p = pos;
  if (p == end || !std::isdigit(static_cast<unsigned char>(*p))) expected("an unsigned number", p, end);
  std::uint64_t v = 0;
  while (p != end && std::isdigit(static_cast<unsigned char>(*p))) {
    unsigned const d = unsigned(*p - '0');
    if (v > (max - d) / 10) Qit::throwRangeException("number out of range: above " + std::to_string(max));
    v = v * 10 + d;
    ++p;
  }
  pos = p;
  return v;
}

std::int64_t readSigned(It& pos, It end, std::int64_t min, std::int64_t max) {
  skipSpace(pos, end);
  It p = pos;
  bool const negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t const limit = negative ? std::uint64_t(-(min + 1)) + 1 : std::uint64_t(max);
  if (p == end || !std::isdigit(static_cast<unsigned char>(*p))) expected("a number", p, end);
  It digits = p;
  std::uint64_t magnitude = readUnsigned(digits, end, limit);
  pos = digits;
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

bool readBool(It& pos, It end) {
  skipSpace(pos, end);
  for (auto [word, value] :
       {std::pair{std::string_view("True"), true}, std::pair{std::string_view("False"), false}}) {
    if (std::size_t(end - pos) >= word.size() && std::string_view(&*pos, word.size()) == word) {
      pos += std::ptrdiff_t(word.size());
      return value;
    }
  }
  expected("True or False", pos, end);
}

void junkAt(long long column, std::string const& text) {
  Qit::throwRangeException("junk at column " + std::to_string(column) + " deserializing " + text);
}

}  // namespace KeldaL2::valueText
