// Basic types of the type framework: fixed-width integers, the framework's string and name types,
// attribute ids, and the rule by which generated accessors take keys and values.
//
// String8 is the framework's byte string (a std::string with the framework's iterator names); Name is
// the string that names an entity. AttributeId numbers the attributes of a type for reflection and for
// the reactor exception hook: a value type's own attributes start at 2 (0 is the value itself), those of
// a type derived from PtrInterface at 130 and of a type derived from Entity at 258; a derived type's
// attributes follow its base's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Qit {

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = std::uint64_t;
using I8 = std::int8_t;
using I16 = std::int16_t;
using I32 = std::int32_t;
using I64 = std::int64_t;

using AttributeId = std::int32_t;

class String8 : public std::string {
 public:
  using IteratorConst = std::string::const_iterator;
  using Iterator = std::string::iterator;
  using std::string::string;
  String8() = default;
  String8(std::string const& s) : std::string(s) {}
  String8(std::string&& s) : std::string(std::move(s)) {}
  String8(std::string_view s) : std::string(s) {}
  std::string const& stdString() const { return *this; }
};

class Name : public String8 {
 public:
  using String8::String8;
  Name() = default;
  Name(String8 const& s) : String8(s) {}
};

// How a generated accessor takes a key or value: numbers, enumerations and types that declare
// `using qitPassByValue = void;` by value, every other type by const reference.
template <class T>
concept QitPassByValue = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || requires {
  typename T::qitPassByValue;
};

template <class T>
struct ArgOf {
  using type = T const&;
};
template <QitPassByValue T>
struct ArgOf<T> {
  using type = T;
};
template <class T>
using Arg = typename ArgOf<T>::type;

}  // namespace Qit

namespace std {
template <>
struct hash<Qit::String8> {
  size_t operator()(Qit::String8 const& s) const noexcept { return hash<string>()(s); }
};
template <>
struct hash<Qit::Name> {
  size_t operator()(Qit::Name const& s) const noexcept { return hash<string>()(s); }
};
}  // namespace std
