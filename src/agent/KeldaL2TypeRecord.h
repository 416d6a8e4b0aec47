// Type records of the plug-in's framework types that are not entities (staging records, machines): the type
// is registered under its qualified name when the plug-in loads and listed in ".qit.type", but it is made
// through its factory, never by name.
//
// In the class body:  KELDA_L2_PLAIN_TYPE_RECORD()
// In the source:      KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::L2StagingStatus, "KeldaL2::L2StagingStatus")
#pragma once

#include "Qit/QitType.h"

#define KELDA_L2_PLAIN_TYPE_RECORD()       \
 public:                                   \
  static ::Qit::QitType const& _fwkType(); \
  ::Qit::QitType const* fwkType() const override { return &_fwkType(); }

#define KELDA_L2_DEFINE_PLAIN_TYPE(Class, text)                                                            \
  ::Qit::QitType const& Class::_fwkType() {                                                                \
    static ::Qit::QitType const* record = new ::Qit::QitType(text);                                        \
    return *record;                                                                                        \
  }                                                                                                        \
  namespace {                                                                                              \
  [[maybe_unused]] ::Qit::QitType const& QIT_CAT_(keldaL2TypeRegistration_, __LINE__) = Class::_fwkType(); \
  }                                                                                                        \
  QIT_TYPE_SECTION_NAME(text)
