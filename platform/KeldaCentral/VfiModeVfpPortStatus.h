// KeldaCentral::VfiModeVfpPortStatus: the VFI-mode port status that the chip layer publishes
// ("hardware/kelda/vfiModeStatus"): per interface, the one or two VLANs whose MAC entries must be
// programmed again in the form that applies now, and a mode byte.
//
//   status    interface -> VfiModeVfpPortStatusEntry {intfId, vlanId1, vlanId2 (0: none), mode}
// A lookup of an interface that is not filed yields the default entry (empty interface, VLANs 0, mode 0).
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

class VfiModeVfpPortStatusEntry : public Qit::Value {
 public:
#define KELDA_VFI_MODE_VFP_PORT_STATUS_ENTRY_ATTRS(A)         \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, ::Nexo::IntfId()) \
  A(SCALAR, vlanId1, VlanId1, ::Qit::U16, 0)                  \
  A(SCALAR, vlanId2, VlanId2, ::Qit::U16, 0)                  \
  A(SCALAR, mode, Mode, ::Qit::U8, 0)
  QIT_VALUE(VfiModeVfpPortStatusEntry, Qit::Value, "KeldaCentral::VfiModeVfpPortStatusEntry",
            KELDA_VFI_MODE_VFP_PORT_STATUS_ENTRY_ATTRS)
#undef KELDA_VFI_MODE_VFP_PORT_STATUS_ENTRY_ATTRS
};
inline Qit::String8 valueToStrep(VfiModeVfpPortStatusEntry const& v) { return v.qitStrep(); }

class VfiModeVfpPortStatus : public Qit::Entity {
 public:
#define KELDA_VFI_MODE_VFP_PORT_STATUS_ATTRS(A) \
  A(COLL_V, status, Status, ::Qit::HashMap, ::Nexo::IntfId, ::KeldaCentral::VfiModeVfpPortStatusEntry, intfId)
  QIT_DECLARE(VfiModeVfpPortStatus, Qit::Entity, "KeldaCentral::VfiModeVfpPortStatus",
              KELDA_VFI_MODE_VFP_PORT_STATUS_ATTRS)
#undef KELDA_VFI_MODE_VFP_PORT_STATUS_ATTRS
  explicit VfiModeVfpPortStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCentral
