#include "vlanxlate/KeldaL2VlanXlateParams.h"

#include "Qit/QitType.h"
#include "vlanxlate/KeldaL2EgrVlanXlateParams.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

// The records and their enumerations are registered by type name: created from an argument list, read and
// set by name. The three ingress records also under their short names.
QIT_DEFINE_ENUM_TYPE(KeldaL2::VlanXlateEntryType, "KeldaL2::VlanXlateEntryType", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateParamBase, "KeldaL2::VlanXlateParamBase", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateParam, "KeldaL2::VlanXlateParam", "KeldaL2::VlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateVxlanDipParam, "KeldaL2::VlanXlateVxlanDipParam",
                      "KeldaL2::VlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateParamBase, "VlanXlateParamBase", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateParam, "VlanXlateParam", "KeldaL2::VlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateVxlanDipParam, "VlanXlateVxlanDipParam",
                      "KeldaL2::VlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::IvtapParam, "KeldaL2::IvtapParam", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EvtapParam, "KeldaL2::EvtapParam", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::EgrVlanXlateType, "KeldaL2::EgrVlanXlateType", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateParamBase, "KeldaL2::EgrVlanXlateParamBase", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateParam, "KeldaL2::EgrVlanXlateParam",
                      "KeldaL2::EgrVlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateDvpParam, "KeldaL2::EgrVlanXlateDvpParam",
                      "KeldaL2::EgrVlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateDvpVfiParam, "KeldaL2::EgrVlanXlateDvpVfiParam",
                      "KeldaL2::EgrVlanXlateParamBase")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateVxlanVfiParam, "KeldaL2::EgrVlanXlateVxlanVfiParam",
                      "KeldaL2::EgrVlanXlateParamBase")

namespace KeldaL2 {

VlanXlateEntryType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanXlateEntryType* out) {
  return readEnumByName(it, end, out, &VlanXlateEntryTypeInstance);
}

EgrVlanXlateType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, EgrVlanXlateType* out) {
  return readEnumByName(it, end, out, &EgrVlanXlateTypeInstance);
}

}  // namespace KeldaL2
