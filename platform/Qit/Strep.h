// Text forms of values: printing (valueToStrep), reading (sequenceToValue, the parse constructors of
// value types) and whole-text reading (strepToValue).
//
// The framework's syntax:
//   numbers     decimal, with a '-' for negative signed numbers ("42", "-3"); reading one its type
//               cannot hold (or a negative one into an unsigned type) is a range error, never narrowed
//   bools       True / False (reading also takes true / false)
//   strings     between single quotes; a quote or backslash inside is preceded by a backslash
//   enumerators their name between single quotes ('unknown'); a number without a name prints as
//               'StagedModId::Stage(3)' (the enumeration's print name and the number), which reads
//               back as that number
//   values      Value('KeldaL2::StagedModId', ** {'modId': 64, 'stage': 'unknown'})
//   pointers    the pointee's text form, or None for null
//
// needString(it, end, pattern) consumes a pattern: each blank in it matches a run of white space (none
// included), every other character itself; a mismatch raises Qit::RangeException. Readers skip white
// space before their token. strepToValue<T>(text) reads one T from the start of the text and raises
// RangeException "junk at column %lld deserializing %s" (the column where reading stopped, counted
// from 0, and the whole text) when characters are left.
//
// Types of other libraries join in by declaring, in their own namespace,
//   Qit::String8 valueToStrep(T const&);  void sequenceToValue(It&, It const&, T*);
// or a constructor T(It&, It const&); value types made with QIT_VALUE (Qit/Value.h) and enumerations
// made with QIT_ENUM (Qit/Enum.h) have all of it.
#pragma once

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include "Qit/Exception.h"
#include "Qit/Ptr.h"
#include "Qit/Types.h"

namespace Qit {

using StrIt = String8::IteratorConst;

// ---- enumerations ----

struct EnumEntry {
  char const* name;
  long long value;
};
struct EnumInfo {
  char const* printName;  // "StagedModId::Stage": texts of unnamed numbers, errors of numbers
  char const* shortName;  // "Stage": errors of names
  EnumEntry const* entries;
  std::size_t count;
  bool signedText = false;  // an unnamed number is printed as a signed 32-bit decimal ("X(-1)")
};
// The enumerator's name, or "<printName>(<number>)".
String8 enumName(EnumInfo const& info, long long value);
// The enumerator with this number; RangeException(printName) when none has it.
long long enumFromNumber(EnumInfo const& info, long long value);
// The enumerator with this exact name; RangeException(shortName) when none has it.
long long enumFromName(EnumInfo const& info, String8 const& name);
// What a quoted enumerator reads as: the enumerator of that name, or the number of a text
// "<printName>(<number>)" (how a number without a name prints) when the enumeration's underlying type,
// from `min` to `max`, holds it; RangeException(shortName) otherwise.
long long enumFromText(EnumInfo const& info, String8 const& name, long long min, unsigned long long max);

template <class E>
concept QitEnum = std::is_enum_v<E> && requires(E e) {
  { qitEnumInfo(e) } -> std::convertible_to<EnumInfo const&>;
};

// ---- matching ----

void skipWhite(StrIt& it, StrIt const& end) noexcept;
void needString(StrIt& it, StrIt const& end, char const* pattern);
// Whether the next non-blank character is `c` (nothing is consumed).
bool peekChar(StrIt it, StrIt const& end, char c) noexcept;

// ---- printing ----

String8 quoted(std::string const& s);
String8 doubleText(double d);

template <class T>
concept QitBuiltinText = std::is_arithmetic_v<T> || QitEnum<T> ||
    std::is_convertible_v<T const&, std::string const&> || requires(T const& v) {
  v.qitStrep();
};

template <QitBuiltinText T>
String8 valueToStrep(T const& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (QitEnum<T>) {
    return quoted(enumName(qitEnumInfo(v), static_cast<long long>(v)));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>)
      return std::to_string(static_cast<long long>(v));
    else
      return std::to_string(static_cast<unsigned long long>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return doubleText(static_cast<double>(v));
  } else if constexpr (std::is_convertible_v<T const&, std::string const&>) {
    return quoted(v);
  } else {
    return v.qitStrep();
  }
}

// The text of any value: the type's own valueToStrep (found by argument-dependent lookup) or the
// framework's.
template <class T>
String8 textOf(T const& v);

template <class T>
String8 valueToStrep(Ptr<T> const& p) {
  if (!p) return "None";
  return textOf(*p);
}

template <class T>
String8 textOf(T const& v) {
  return valueToStrep(v);
}

// ---- reading ----
// Each reader returns the value it read and also stores it through the pointer when that is not null
// (callers may pass a null pointer of the wanted type to select the reader).

String8 sequenceToValue(StrIt& it, StrIt const& end, String8* out);
Name sequenceToValue(StrIt& it, StrIt const& end, Name* out);
bool sequenceToValue(StrIt& it, StrIt const& end, bool* out);
double sequenceToValue(StrIt& it, StrIt const& end, double* out);

// Whole numbers: decimal digits, with a '-' in front for a negative one. A number its type cannot
// hold, and a negative one for an unsigned type, raises RangeException "number out of range: <text>
// is not within <min>..<max>" rather than being narrowed into the type's width.
long long readSignedNumber(StrIt& it, StrIt const& end, long long min, long long max);
unsigned long long readUnsignedNumber(StrIt& it, StrIt const& end, unsigned long long max);

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) T
    sequenceToValue(StrIt& it, StrIt const& end, T* out) {
  T t;
  if constexpr (std::is_signed_v<T>)
    t = static_cast<T>(
        readSignedNumber(it, end, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  else
    t = static_cast<T>(readUnsignedNumber(it, end, std::numeric_limits<T>::max()));
  if (out) *out = t;
  return t;
}
inline float sequenceToValue(StrIt& it, StrIt const& end, float* out) {
  double d;
  sequenceToValue(it, end, &d);
  if (out) *out = static_cast<float>(d);
  return static_cast<float>(d);
}

template <QitEnum E>
E sequenceToValue(StrIt& it, StrIt const& end, E* out) {
  String8 name;
  sequenceToValue(it, end, &name);
  using U = std::underlying_type_t<E>;
  E e = static_cast<E>(enumFromText(qitEnumInfo(E{}), name, std::numeric_limits<U>::min(),
                                    static_cast<unsigned long long>(std::numeric_limits<U>::max())));
  if (out) *out = e;
  return e;
}

template <class T>
requires(std::is_constructible_v<T, StrIt&, StrIt const&> && !std::is_arithmetic_v<T>) T
    sequenceToValue(StrIt& it, StrIt const& end, T* out) {
  T t(it, end);
  if (out) *out = t;
  return t;
}

// Reads any value: the type's own sequenceToValue (argument-dependent lookup) or the framework's. A
// reader may store through the pointer or return the value (the pointer then only selects the
// overload); both are taken.
template <class T>
void readValue(StrIt& it, StrIt const& end, T* out) {
  if constexpr (std::is_void_v<decltype(sequenceToValue(it, end, out))>)
    sequenceToValue(it, end, out);
  else
    *out = sequenceToValue(it, end, out);
}

// Reads one value of type T and returns it.
template <class T>
T readOne(StrIt& it, StrIt const& end) {
  T v{};
  readValue(it, end, &v);
  return v;
}

[[noreturn]] void throwJunk(std::size_t column, String8 const& text);

template <class T>
T strepToValue(String8 const& text) {
  StrIt it = text.begin();
  StrIt const end = text.end();
  T v{};
  readValue(it, end, &v);
  if (it != end) throwJunk(static_cast<std::size_t>(it - text.begin()), text);
  return v;
}
template <class T>
void strepToValue(String8 const& text, T* out) {
  *out = strepToValue<T>(text);
}

}  // namespace Qit
