// The forwarding library's 802.1X helper base: the chip side's half of its 802.1X support.
//
// `Ozo::OzoBaseHelper` is the entity every chip-side helper of the forwarding library derives from (a
// named entity with its reactors). `OzoHelper::OzoHelperDot1x` declares the one hook through which the
// library's 802.1X machines tell the chip side an interface's host mode; a chip family overrides it. The
// base's own hook does nothing.
#pragma once

#include "Qit/Entity.h"
#include "Records/Dot1x.h"
#include "Records/Nexo.h"

namespace Ozo {

class OzoBaseHelper : public Qit::Entity {
 public:
  explicit OzoBaseHelper(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo

namespace OzoHelper {

class OzoHelperDot1x : public Ozo::OzoBaseHelper {
 public:
  explicit OzoHelperDot1x(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}
  virtual void setHostMode(Dot1x::HostMode hostMode, Nexo::IntfId intf) {
    (void)hostMode;
    (void)intf;
  }
};

}  // namespace OzoHelper
