// OzoTypes::OzoPortStatus: the forwarding library's status record of one front-panel port.
//
// Kept per interface by the chip-independent state machines: link status, fault type, the link partner's
// autonegotiation advertisement and the autonegotiation result, each notifying its watchers when it changes.
// Chip families extend it with their own key (KeldaL2::KeldaPortStatus). The interface id is fixed for the
// record's life and is also its entity name.
#pragma once

#include "Ozo/OzoTypes.h"
#include "Qit/Entity.h"
#include "Records/Interface.h"
#include "Records/Nexo.h"

namespace OzoTypes {

class OzoPortStatus : public Qit::Entity {
 public:
#define OZO_PORT_STATUS_ATTRS(A)                                                                       \
  A(SCALAR, linkStatus, LinkStatus, Interface::LinkStatus, Interface::linkUnknown)                     \
  A(SCALAR, faultType, FaultType, OzoTypes::FaultType, OzoTypes::faultNone)                            \
  A(SCALAR, partnerAutonegAdvertisement, PartnerAutonegAdvertisement, Interface::AutonegAdvertisement) \
  A(SCALAR, autonegResult, AutonegResult, Interface::AutonegState, Interface::anegStateUnknown)
  QIT_DECLARE(OzoPortStatus, Qit::Entity, "OzoTypes::OzoPortStatus", OZO_PORT_STATUS_ATTRS)
#undef OZO_PORT_STATUS_ATTRS

  explicit OzoPortStatus(Nexo::IntfId const& intfName)
      : Qit::Entity(intfName.stringValue()), intfName_(intfName) {}

  Nexo::IntfId const& intfName() const { return intfName_; }

 protected:
  ~OzoPortStatus() override = default;

 private:
  Nexo::IntfId intfName_;
};

}  // namespace OzoTypes
