// An object type registered under a second name, beside the record of its full name: tools name a type
// either way ("PortVlanXlateConfigDir" and "KeldaL2::PortVlanXlateConfigDir"). A value type takes its
// second name as its first, through QIT_DEFINE_VALUE_TYPE.
//
//   KELDAL2_TYPE_NAME(Class, "Name", "Base")   in a source file, beside the type's own record
//
// The second record has the same base, member table and list constructor as the first; an entity type
// with a record of its own kind (QIT_TYPE_RECORD) is made by this name as by its full one. What an object
// answers as its type stays its full name.
#pragma once

#include <concepts>

#include "Qit/QitType.h"

namespace KeldaL2 {

template <class C>
Qit::QitType const& typeNameRecord(char const* name, char const* base) {
  if constexpr (requires {
                  { C::_fwkType() } -> std::same_as<typename C::_Type const&>;
                })
    return *new typename C::_Type(name, base, Qit::Reflect::memberListerOf<C>(),
                                  Qit::Reflect::listConstructorOf<C>());
  else
    return *new Qit::QitType(name, base, Qit::Reflect::memberListerOf<C>(),
                             Qit::Reflect::listConstructorOf<C>());
}

}  // namespace KeldaL2

#define KELDAL2_TYPE_NAME(Class, text, base)                                                                \
  namespace {                                                                                               \
  [[maybe_unused]] ::Qit::QitType const& QIT_CAT_(keldaL2TypeName_,                                         \
                                                  __LINE__) = ::KeldaL2::typeNameRecord<Class>(text, base); \
  }                                                                                                         \
  QIT_TYPE_SECTION_NAME(text)
