// KeldaL2::KeldaL2CommonMulticastData ("mcastCommon"): the multicast state of one multicast agent that the
// agent, the IGMP snooping helper, the group manager and the multicast reactor machine share.
//
// Role on the multicast road: the multicast agent makes it when its mounts complete and calls
// `commonDataInit` once with its common state-machine data and this chip family's four plug-ins. The first
// call builds the group manager "keldaL2McastHelper" (attached to its L2MC index DMA shadow), gives it the
// common state-machine data, builds the reactor machine `KeldaL2::MulticastHelperSm` that drives it, and
// completes the forwarding library's base; later calls only trace. The IGMP snooping helper writes the
// multicast-router interfaces and the two snooping flags at any time; the reactor machine turns their
// changes into the reserved unknown-multicast and flood groups.
//
// Owns: counted references to the reactor machine, the timer wheel and the L2MC staging record; through the
// base's `mcastHelper`, the group manager. The reactor machine and the data factory point back here by plain
// pointers (no cycle); the machine's watch on this object is a weak reference.
//
// Invariants: `commonDataInitialized` is set once and never cleared; while it is set `mcastHelper` holds a
// `KeldaL2::KeldaL2McastHelper` and `mcastHelperSm` the machine built for it.
#pragma once

#include "Kest/TimerWheel.h"
#include "Ozo/OzoCommonMulticastData.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "mcast/KeldaL2McastDataFactory.h"

namespace KeldaL2 {

class KeldaL2McastHelper;
class MulticastHelperSm;

class KeldaL2CommonMulticastData : public Ozo::OzoCommonMulticastData, public CommonMulticastDataIf {
 public:
#define KELDAL2_COMMON_MULTICAST_DATA_ATTRS(A)                                                \
  A(RO, timerWheel, TimerWheel, ::Qit::Ptr<::Kest::TimerWheel const>)                         \
  A(RO, l2mcStagingConfig, L2mcStagingConfig, ::Qit::Ptr<::KeldaL2::L2mcStagingConfig>)       \
  A(RO, mcastHelperSm, McastHelperSm, ::Qit::Ptr<::KeldaL2::MulticastHelperSm>)               \
  A(COLL, mrouterIntf, MrouterIntf, ::Qit::HashMap, ::Nexo::IntfId, bool)                     \
  A(SCALAR, programUnknownMcastEntries, ProgramUnknownMcastEntries, bool, false)              \
  A(SCALAR, igmpSnoopingEverEnabled, IgmpSnoopingEverEnabled, bool, false)                    \
  A(OPERATION, handleMcastHelper, HandleMcastHelper)                                          \
  A(NAMED_OP, commonDataInit, CommonDataInit,                                                 \
    ("commonSmData", "intfToBitmapPosition", "platformHelper", "copyUpdater", "dataFactory"), \
    ::Qit::Ptr<::Ozo::OzoCommonSmData>, ::Qit::Ptr<::OzoTypes::IntfToBitmapPosition>,         \
    ::Qit::Ptr<::Ozo::MulticastPlatformHelper>, ::Qit::Ptr<::Ozo::MulticastCopyUpdater>,      \
    ::Qit::Ptr<::Ozo::MulticastDataFactory>)
  QIT_DECLARE(KeldaL2CommonMulticastData, Ozo::OzoCommonMulticastData, "KeldaL2CommonMulticastData",
              KELDAL2_COMMON_MULTICAST_DATA_ATTRS)
#undef KELDAL2_COMMON_MULTICAST_DATA_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `name`, `timerWheel` and `l2mcStagingConfig`, through the factory.
  static Qit::Ptr<KeldaL2CommonMulticastData> qitConstruct(Qit::GenericIf::List const& args);

  // The base with the name, then `pgmIp6McastMacTable` true.
  KeldaL2CommonMulticastData(Qit::Name const& name, Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                             Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig);
  ~KeldaL2CommonMulticastData() override;

  // Runs once: the group manager, its index shadow and common state-machine data, the reactor machine, the
  // platform helper's `hwInit`, then the base's guard, copy updater and reactor. Later calls trace
  // "Everything initialized, doing nothing" and change nothing.
  void commonDataInit(Qit::Ptr<Ozo::OzoCommonSmData> const& commonSmData,
                      Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& intfToBitmapPosition,
                      Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
                      Qit::Ptr<Ozo::MulticastCopyUpdater> const& copyUpdater,
                      Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory) override;

  // The group manager (the base's `mcastHelper` as this family's type), or null.
  KeldaL2McastHelper* mcastHelper() const override;
  using Ozo::OzoCommonMulticastData::mcastHelperIs;
  // Stores the group manager in the base's `mcastHelper`, then `handleMcastHelper()`.
  virtual void mcastHelperIs(Qit::Ptr<KeldaL2McastHelper> const& helper);
  // Attaches the group manager to its L2MC index DMA shadow; nothing without one.
  void handleMcastHelper();

  // The reactor machine built on these three; the machine in place when its three arguments are the same
  // (nobody is told then). A new one is announced (`onMcastHelperSm`) and then switched on.
  Qit::Ptr<MulticastHelperSm> mcastHelperSmIs(KeldaL2CommonMulticastData* scmd,
                                              Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                              Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
  // Drops the machine (announced, then switched off); returns it, or null when there was none.
  Qit::Ptr<MulticastHelperSm> mcastHelperSmDel();

  Qit::String8 attributeString(Qit::AttributeId id) const override;
};

Qit::Ptr<KeldaL2CommonMulticastData> keldaL2CommonMulticastDataFactory(
    Qit::Name const& name, Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
    Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig);

}  // namespace KeldaL2
