// Enumerations with the framework's names and text forms.
//
//   #define KELDA_PORT_TYPES(E)  E(fpPort, 0) E(trunkPort, 1) E(cpuPort, 2)   (one E per enumerator)
//   QIT_ENUM(PortType, Qit::U32, "PortType", KELDA_PORT_TYPES)            at namespace scope
//   QIT_NESTED_ENUM(Stage, Qit::U32, "StagedModId::Stage", KELDA_STAGES)  inside the enclosing class
//
// Each gives: the enumeration; stringValue(e), its bare name, or "<print name>(<number>)" for a number
// without one (QIT_ENUM_SIGNED_TEXT: the number as a signed 32-bit decimal); operator<< writing stringValue;
// EnumInstance(unsigned) (RangeException with the print name for an unknown number) and
// EnumInstance(Qit::String8) (RangeException with the enumeration's own name, e.g. "Stage", for an unknown
// name, compared exactly); and the text form of Qit/Strep.h (valueToStrep gives the name between single
// quotes, sequenceToValue reads one back). Nested, the Instance functions are static members and the rest are
// found by argument-dependent lookup.
#pragma once

#include <ostream>

#include "Qit/Strep.h"

#define QIT_ENUMERATOR_(name, value) name = value,
#define QIT_ENUM_ENTRY_(name, value) {#name, value},

#define QIT_ENUM_BODY_(Enum, Under, PrintName, LIST, prefix, statik) \
  QIT_ENUM_BODY_TEXT_(Enum, Under, PrintName, LIST, prefix, statik, false)
#define QIT_ENUM_BODY_TEXT_(Enum, Under, PrintName, LIST, prefix, statik, signedText) \
  QIT_ENUM_BODY_DECL_(Enum, Under, PrintName, LIST, prefix, statik, signedText, QIT_ENUMERATOR_)
#define QIT_ENUM_BODY_DECL_(Enum, Under, PrintName, LIST, prefix, statik, signedText, ENUMERATOR)        \
  enum Enum : Under { LIST(ENUMERATOR) };                                                                \
  prefix ::Qit::EnumInfo const& qitEnumInfo(Enum) {                                                      \
    static constexpr ::Qit::EnumEntry entries[] = {LIST(QIT_ENUM_ENTRY_)};                               \
    static constexpr ::Qit::EnumInfo info{PrintName, #Enum, entries, sizeof entries / sizeof entries[0], \
                                          signedText};                                                   \
    return info;                                                                                         \
  }                                                                                                      \
  prefix ::Qit::String8 stringValue(Enum qitV) {                                                         \
    return ::Qit::enumName(qitEnumInfo(qitV), static_cast<long long>(qitV));                             \
  }                                                                                                      \
  prefix std::ostream& operator<<(std::ostream& qitOs, Enum qitV) { return qitOs << stringValue(qitV); } \
  statik Enum Enum##Instance(unsigned qitV) {                                                            \
    return static_cast<Enum>(::Qit::enumFromNumber(qitEnumInfo(Enum{}), qitV));                          \
  }                                                                                                      \
  statik Enum Enum##Instance(::Qit::String8 const& qitName) {                                            \
    return static_cast<Enum>(::Qit::enumFromName(qitEnumInfo(Enum{}), qitName));                         \
  }

#define QIT_ENUM(Enum, Under, PrintName, LIST) QIT_ENUM_BODY_(Enum, Under, PrintName, LIST, inline, inline)
// As QIT_ENUM, with each enumerator declared as its name followed by an underscore (`vlanXlateSuccess_`),
// so that a value name never collides with an attribute or function of the same name; texts, parsing and
// the Instance functions use the name without it.
#define QIT_ENUMERATOR_UNDERSCORED_(name, value) name##_ = value,
#define QIT_ENUM_UNDERSCORED(Enum, Under, PrintName, LIST) \
  QIT_ENUM_BODY_DECL_(Enum, Under, PrintName, LIST, inline, inline, false, QIT_ENUMERATOR_UNDERSCORED_)
// As QIT_ENUM, for an enumeration held unsigned whose unnamed numbers print as signed 32-bit decimals
// ("PrintName(-1)" for 0xffffffff).
#define QIT_ENUM_SIGNED_TEXT(Enum, Under, PrintName, LIST) \
  QIT_ENUM_BODY_TEXT_(Enum, Under, PrintName, LIST, inline, inline, true)
#define QIT_NESTED_ENUM(Enum, Under, PrintName, LIST) \
  QIT_ENUM_BODY_(Enum, Under, PrintName, LIST, friend, static)
