/*
 * Turns values into text and reads them back, one token at a time from an iterator the caller
 * owns. A reader skips white space, moves the iterator past what it took and leaves the rest, so
 * calls can be chained over one text; bad input ends in throwRangeException. Whole numbers share
 * one digit scanner that collects sign and magnitude apart, and the signed and unsigned readers
 * then check them against the range they are given. Enumerations are looked up in their EnumInfo
 * table, with a printed number as the fallback.
 */
#include "Qit/Strep.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Qit {

// When two entries share a number, the first one in the table gives the name.
String8 enumName(EnumInfo const& info, long long value) {
  for (std::size_t i = 0; i < info.count; ++i)
    if (info.entries[i].value == value) return info.entries[i].name;
  // Keeps the low 32 bits and reads them as signed, so 4294967295 prints as -1.
  if (info.signedText) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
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

// The cast to unsigned char matters: std::isspace is undefined for a negative char, which a byte
// above 127 can be.
void skipWhite(StrIt& it, StrIt const& end) noexcept {
  while (it != end && std::isspace(static_cast<unsigned char>(*it))) ++it;
}

// The iterator is taken by value, so skipping blanks here moves a copy and the caller's position
// stays put.
bool peekChar(StrIt it, StrIt const& end, char c) noexcept {
  skipWhite(it, end);
  return it != end && *it == c;
}

// On a mismatch the iterator stays at the offending character, with the part that matched already
// consumed. The message shows the whole pattern without its blanks.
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
  // Without a precision, std::to_chars writes the shortest digits that read back as the same
  // double, which fit easily in 64 bytes. It adds no terminating zero, hence the end pointer
  // below.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return String8(buf, r.ptr);
}

// Undoes quoted(): a backslash is dropped and the character after it is taken as it is, so \'
// gives a quote and \n gives the letter n. `out` is written only once the closing quote has been
// found.
String8 sequenceToValue(StrIt& it, StrIt const& end, String8* out) {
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
  if (out) *out = s;
  return s;
}

Name sequenceToValue(StrIt& it, StrIt const& end, Name* out) {
  // The null String8 pointer only selects the string overload; the text comes back as the return
  // value.
  Name n(sequenceToValue(it, end, static_cast<String8*>(nullptr)));
  if (out) *out = n;
  return n;
}

bool sequenceToValue(StrIt& it, StrIt const& end, bool* out) {
  skipWhite(it, end);
  // Marks the start of the word, after the blanks, so that a failed read can put the iterator back
  // there. The whole run of letters is compared: "Truer" is an error, while "True1" reads as true
  // and leaves "1".
  StrIt start = it;
  while (it != end && std::isalpha(static_cast<unsigned char>(*it))) ++it;
  std::string word(start, it);
  bool v;
  if (word == "True" || word == "true")
    v = true;
  else if (word == "False" || word == "false")
    v = false;
  else {
    it = start;
    throwRangeException("expected a bool");
  }
  if (out) *out = v;
  return v;
}

namespace {

[[noreturn]] void throwOutOfRange(bool negative, unsigned long long magnitude, bool saturated, long long min,
                                  unsigned long long max) {
  // A saturated magnitude has lost its real digits, so the text can only say that the number lies
  // beyond 18446744073709551615.
  std::string text =
      saturated ? std::string(negative ? "a number below -" : "a number above ") + std::to_string(~0ull)
                : (negative ? "-" : "") + std::to_string(magnitude);
  throwRangeException("number out of range: " + text + " is not within " + std::to_string(min) + ".." +
                      std::to_string(max));
}

// Reads an optional '-' and decimal digits. The magnitude saturates at the largest 64-bit number, which
// no range check lets through unless the digits were exactly that.
bool readMagnitude(StrIt& it, StrIt const& end, bool* negative, unsigned long long* magnitude,
                   bool* saturated) {
  skipWhite(it, end);
  *negative = it != end && *it == '-';
  if (*negative) ++it;
  unsigned long long v = 0;
  *saturated = false;
  StrIt start = it;
  while (it != end && std::isdigit(static_cast<unsigned char>(*it))) {
    unsigned d = static_cast<unsigned>(*it - '0');
    // Tests whether v * 10 + d would overflow without computing it. With v = 1844674407370955161,
    // a digit 5 still fits and gives exactly the largest number, while a digit 6 saturates. Later
    // digits are still consumed, so the iterator ends after the whole number.
    if (v > (~0ull - d) / 10)
      *saturated = true;
    else if (!*saturated)
      v = v * 10 + d;
    ++it;
  }
  *magnitude = *saturated ? ~0ull : v;
  // False when no digit followed, also for a lone '-', which has been consumed by then.
  return it != start;
}

}  // namespace

long long readSignedNumber(StrIt& it, StrIt const& end, long long min, long long max) {
  bool negative, saturated;
  unsigned long long mag;
  if (!readMagnitude(it, end, &negative, &mag, &saturated)) throwRangeException("expected a number");
  // Each sign's largest magnitude, computed without overflow; the last check takes ranges that do not
  // include 0.
  unsigned long long const negLimit = min < 0 ? 0ull - static_cast<unsigned long long>(min) : 0;
  unsigned long long const posLimit = max < 0 ? 0 : static_cast<unsigned long long>(max);
  if (saturated || mag > (negative ? negLimit : posLimit))
    throwOutOfRange(negative, mag, saturated, min, static_cast<unsigned long long>(max));
  // Negating in unsigned arithmetic keeps the lowest value reachable: for min = -128, negLimit is
  // 128, and "-128" becomes 0 - 128 modulo 2^64, which converts to -128.
  long long const v = negative ? static_cast<long long>(0ull - mag) : static_cast<long long>(mag);
  if (v < min || v > max)
    throwOutOfRange(negative, mag, saturated, min, static_cast<unsigned long long>(max));
  return v;
}

unsigned long long readUnsignedNumber(StrIt& it, StrIt const& end, unsigned long long max) {
  bool negative, saturated;
  unsigned long long mag;
  if (!readMagnitude(it, end, &negative, &mag, &saturated)) throwRangeException("expected a number");
  // "-0" is accepted and reads as 0; another negative number is out of range.
  if (saturated || (negative && mag != 0) || mag > max) throwOutOfRange(negative, mag, saturated, 0, max);
  return mag;
}

long long enumFromText(EnumInfo const& info, String8 const& name, long long min, unsigned long long max) {
  for (std::size_t i = 0; i < info.count; ++i)
    if (name == info.entries[i].name) return info.entries[i].value;
  std::string const prefix = std::string(info.printName) + "(";
  // The size test demands at least one character between the parentheses, so digits.front() below
  // has something to look at.
  if (name.size() > prefix.size() + 1 && name.starts_with(prefix) && name.back() == ')') {
    String8 const digits(name.substr(prefix.size(), name.size() - prefix.size() - 1));
    // The number readers skip leading blanks; this test keeps a text such as "Stage( 3)" from
    // passing as a number.
    if (std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '-') {
      StrIt p = digits.begin();
      try {
        long long const n = min < 0 ? readSignedNumber(p, digits.end(), min, static_cast<long long>(max))
                                    : static_cast<long long>(readUnsignedNumber(p, digits.end(), max));
        // Digits must fill the parentheses: "3x" stops at the x and falls through to the name
        // error.
        if (p == digits.end()) return n;
      } catch (RangeException const&) {
        // not a number of this enumeration: the name error below
      }
    }
  }
  throwRangeException(info.shortName);
}

double sequenceToValue(StrIt& it, StrIt const& end, double* out) {
  skipWhite(it, end);
  StrIt start = it;
  // Collects a generous candidate word; std::from_chars then decides how much of it is a number.
  while (it != end &&
         (std::isalnum(static_cast<unsigned char>(*it)) || *it == '-' || *it == '+' || *it == '.'))
    ++it;
  std::string word(start, it);
  if (word == "inf" || word == "-inf") {
    double v = word == "inf" ? HUGE_VAL : -HUGE_VAL;
    if (out) *out = v;
    return v;
  }
  double d = 0;
  auto r = std::from_chars(word.data(), word.data() + word.size(), d);
  if (r.ec != std::errc() || word.empty()) {
    it = start;
    throwRangeException("expected a number");
  }
  // Steps back to where the number ended: for "1.5abc" the word is all six characters, but the
  // iterator is left at "abc".
  it = start + (r.ptr - word.data());
  if (out) *out = d;
  return d;
}

void throwJunk(std::size_t column, String8 const& text) {
  char buf[64];
  // Only the column goes through the fixed buffer; the text is appended afterwards, so its length
  // does not matter.
  std::snprintf(buf, sizeof buf, "junk at column %lld deserializing ", static_cast<long long>(column));
  throwRangeException(buf + text);
}

}  // namespace Qit
