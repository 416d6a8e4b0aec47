// Ozo::OzoCommonMulticastData: the forwarding library's per-agent multicast data, the base a chip family
// specialises to start its multicast programming.
//
// Role: the multicast agent makes the chip family's subclass and calls its `commonDataInit` with the agent's
// common state-machine data and the family's four plug-ins (mapper, platform helper, copy updater, data
// factory). The subclass builds its group manager and stores it in `mcastHelper`, then has the base build the
// library's own multicast reactor over it (`mcastReactorSmIs`).
//
// This stand-in keeps the attributes and the virtual setters the chip family calls, in the library's order.
// The library's own reactor (`Ozo::MulticastReactorSm`) keeps only the MLAG interface ports: its membership
// logic is not in this host.
#pragma once

#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoMulticast.h"
#include "Ozo/OzoMulticastCopyUpdater.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Ozo {

// The library's multicast reactor over one group manager: of its work this host keeps the MLAG interface
// ports, handed to the group manager (`addOrRemoveMlagIntfPort`) as the common state-machine data lists them.
class MulticastReactorSm : public Qit::PtrInterface {
 public:
  MulticastReactorSm(Qit::Ptr<OzoCommonSmData const> const& acsd, Qit::Ptr<MulticastHelper> const& helper);
  ~MulticastReactorSm() override;
  Qit::Ptr<OzoCommonSmData const> const& acsd() const { return acsd_; }
  Qit::Ptr<MulticastHelper> const& mcastHelper() const { return mcastHelper_; }

 private:
  class QitAcsd;
  Qit::Ptr<OzoCommonSmData const> const acsd_;
  Qit::Ptr<MulticastHelper> const mcastHelper_;
  Qit::Ptr<QitAcsd> acsdReactor_;
};

class OzoCommonMulticastData : public Qit::Entity {
 public:
#define OZO_COMMON_MULTICAST_DATA_ATTRS(A)                                                \
  A(VSCALAR, pgmIp6McastMacTable, PgmIp6McastMacTable, bool, false)                       \
  A(VSCALAR, mcastHelper, McastHelper, ::Qit::Ptr<::Ozo::MulticastHelper>)                \
  A(RO, mcastReactorSm, McastReactorSm, ::Qit::Ptr<::Ozo::MulticastReactorSm>)            \
  A(VSCALAR, mcastCopyUpdater, McastCopyUpdater, ::Qit::Ptr<::Ozo::MulticastCopyUpdater>) \
  A(VSCALAR, platformHelper, PlatformHelper, ::Qit::Ptr<::Ozo::MulticastPlatformHelper>)  \
  A(VSCALAR, commonDataInitialized, CommonDataInitialized, bool, false)
  QIT_DECLARE(OzoCommonMulticastData, Qit::Entity, "Ozo::OzoCommonMulticastData",
              OZO_COMMON_MULTICAST_DATA_ATTRS)
#undef OZO_COMMON_MULTICAST_DATA_ATTRS

  explicit OzoCommonMulticastData(Qit::Name const& name) : Qit::Entity(name) {}

  // The chip family's start of multicast programming.
  virtual void commonDataInit(Qit::Ptr<OzoCommonSmData> const& commonSmData,
                              Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& intfToBitmapPosition,
                              Qit::Ptr<MulticastPlatformHelper> const& platformHelper,
                              Qit::Ptr<MulticastCopyUpdater> const& copyUpdater,
                              Qit::Ptr<MulticastDataFactory> const& dataFactory) = 0;

  // Drops the library's reactor; returns it (null when there was none).
  virtual Qit::Ptr<MulticastReactorSm> mcastReactorSmDel();
  // Builds the library's reactor for `helper` (the one in place when it was built for the same two).
  virtual Qit::Ptr<MulticastReactorSm> mcastReactorSmIs(Qit::Ptr<OzoCommonSmData const> const& acsd,
                                                        Qit::Ptr<MulticastHelper> const& helper);
};

}  // namespace Ozo
