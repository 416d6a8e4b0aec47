// KeldaL2::KeldaL2Dot1xHelper: this chip family's half of the forwarding layer's 802.1X support.
//
// The unicast agent makes one ("dot1xHelper") once all chip modules have reported, gives it the agent's
// port learn status record and hands it to the forwarding layer's MAC address state machine, which calls
// `setHostMode` as 802.1X host modes change. The one decision: a host mode of 0 or 2 (no bit set but bit
// 1) sets the interface's learn status to 2 (learning follows 802.1X), creating the entry; any other mode
// writes nothing, so the hook never lowers or removes a learn status (only the writers of 0 and 1 change it
// again). Every call is traced at level 8 on "KeldaL2Dot1xHelper". A call before the record is set writes
// nothing and traces that.
//
// Holds the record by counted pointer (null at construction); nothing else. Registered as
// "KeldaL2::KeldaL2Dot1xHelper" with by-name access to `portLearnStatus` and `setHostMode`.
#pragma once

#include "Ozo/OzoHelperDot1x.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/Dot1x.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class KeldaL2Dot1xHelper : public OzoHelper::OzoHelperDot1x {
 public:
#define KELDA_L2_DOT1X_HELPER_ATTRS(A)                                                   \
  A(SCALAR, portLearnStatus, PortLearnStatus, ::Qit::Ptr<::Kelda::KeldaPortLearnStatus>) \
  A(NAMED_OP, setHostMode, SetHostMode, ("hostMode", "intf"), ::Dot1x::HostMode, ::Nexo::IntfId)
  QIT_DECLARE(KeldaL2Dot1xHelper, OzoHelper::OzoHelperDot1x, "KeldaL2::KeldaL2Dot1xHelper",
              KELDA_L2_DOT1X_HELPER_ATTRS)
#undef KELDA_L2_DOT1X_HELPER_ATTRS
  QIT_TYPE_RECORD()

  explicit KeldaL2Dot1xHelper(Qit::Name const& name) : OzoHelper::OzoHelperDot1x(name) {}
  ~KeldaL2Dot1xHelper() override;

  void setHostMode(Dot1x::HostMode hostMode, Nexo::IntfId intf) override;
};

}  // namespace KeldaL2
