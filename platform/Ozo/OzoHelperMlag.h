// The forwarding library's MLAG helper base: the chip side's half of its MLAG support.
//
// The library's MLAG status machine (Ozo::MlagStatusSm) calls these hooks when a port joins or leaves the
// MLAG peer link, when a port of an MLAG interface starts or stops dropping floods that arrive over the
// peer link, and when it checks its view of one interface against the chip side's (`verifyIntf`); the
// host's parity machinery reaches `handleParityEvent` through the agent that owns the helper. A chip
// family overrides the hooks; the base's own do nothing.
//
// The four settings below are the library's; a chip family may read them and the library keeps its
// defaults unless told otherwise.
#pragma once

#include <cstdint>

#include "Ozo/OzoHelperDot1x.h"
#include "Ozo/OzoParityEvent.h"
#include "Records/Nexo.h"

namespace OzoHelper {

class MlagHelper : public Ozo::OzoBaseHelper {
 public:
  explicit MlagHelper(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}

  virtual void hwInit() {}
  virtual void handleParityEvent(Ozo::ParityEvent::Key const& key) { (void)key; }
  virtual void joinPeerLink(Nexo::IntfId intf) { (void)intf; }
  virtual void leavePeerLink(Nexo::IntfId intf) { (void)intf; }
  virtual void updatePeerLinkLagMembership(Nexo::IntfId intf, bool member) {
    (void)intf;
    (void)member;
  }
  virtual void setMlagIntfDropOnPort(Nexo::IntfId intf) { (void)intf; }
  virtual void clearMlagIntfDropOnPort(Nexo::IntfId intf) { (void)intf; }
  virtual void verifyIntf(Nexo::IntfId intf, bool inPeerLink, bool isMlagIntf) {
    (void)intf;
    (void)inPeerLink;
    (void)isMlagIntf;
  }
  virtual void doMaybeMlagPlatformSetup() {}
  virtual void doMaybeMlagPlatformCleanup() {}

  std::uint32_t deferredMlagUpdates() const { return deferredMlagUpdates_; }
  virtual void deferredMlagUpdatesInc(std::uint32_t n) { deferredMlagUpdates_ += n; }
  virtual void deferredMlagUpdatesIs(std::uint32_t n) { deferredMlagUpdates_ = n; }
  bool handlesLagsOnPeerLink() const { return handlesLagsOnPeerLink_; }
  virtual void handlesLagsOnPeerLinkIs(bool v) { handlesLagsOnPeerLink_ = v; }
  bool notifyLagsOnPeerLink() const { return notifyLagsOnPeerLink_; }
  virtual void notifyLagsOnPeerLinkIs(bool v) { notifyLagsOnPeerLink_ = v; }
  bool handlesLagsOnMlagIntf() const { return handlesLagsOnMlagIntf_; }
  virtual void handlesLagsOnMlagIntfIs(bool v) { handlesLagsOnMlagIntf_ = v; }

 private:
  std::uint32_t deferredMlagUpdates_ = 0;
  bool handlesLagsOnPeerLink_ = false;
  bool notifyLagsOnPeerLink_ = false;
  bool handlesLagsOnMlagIntf_ = false;
};

}  // namespace OzoHelper
