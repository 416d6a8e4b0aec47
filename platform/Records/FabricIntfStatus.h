// The host interface library's fabric interface status ("interface/status/fabric"): whether the switch
// forwards through fabric interfaces (`fabricEnabled`) and the fabric interfaces it has (`fabricIntf`, a
// set in interface order). The VXLAN routing side takes the first fabric interface as its recirculation
// interface while the flag is set.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"

namespace Interface {

class FabricIntfStatusDir : public Qit::Entity {
 public:
#define INTERFACE_FABRIC_INTF_STATUS_DIR_ATTRS(A)      \
  A(SCALAR, fabricEnabled, FabricEnabled, bool, false) \
  A(COLL, fabricIntf, FabricIntf, ::Qit::RbTreeMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(FabricIntfStatusDir, Qit::Entity, "Interface::FabricIntfStatusDir",
              INTERFACE_FABRIC_INTF_STATUS_DIR_ATTRS)
#undef INTERFACE_FABRIC_INTF_STATUS_DIR_ATTRS
  explicit FabricIntfStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Interface
