// A world for the unicast agent's chip hooks and start sequence: the test host, the real unicast agent
// (not started: the tests set its chip limits and call its hooks), simulated chips on the command ring, a
// recording MAC helper double and recording table managers installed through the managers' factories.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/ActivityManager.h"
#include "Qit/Dir.h"
#include "Qit/Trace.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "support/TestHost.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "unicast/KeldaL2UnicastManagers.h"

namespace UnicastTest {

// What the agent asked of the MAC helper and the table managers, in order ("mac insert 3", "vlanXlate
// remove 1", "vlanXlate hwReady", ...).
using Calls = std::vector<std::string>;

// The MAC state machine's other half: records the agent's calls; the first module in makes the shadow.
class HelperDouble : public KeldaL2::KeldaL2MacAddrSmHelper {
 public:
  // The helper keeps a bare pointer to the call list, so the list has to outlive it. The staging
  // configuration comes from the caller and is shared, while each helper gets a staging status of
  // its own.
  HelperDouble(Qit::Ptr<Kest::TimerWheel> const& wheel,
               Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
               Qit::Ptr<KeldaL2::L2xStagingConfig> const& staging, Calls* calls)
      : KeldaL2MacAddrSmHelper(Qit::Name("macHelper"), wheel, fcsd, 0, staging,
                               KeldaL2::l2StagingStatusFactory()),
        calls_(calls) {}

  void handleModule(KeldaCentral::ModuleInfo const& info, SchanAccel::Coprocessor const&,
                    bool inserted) override {
    calls_->push_back(std::string("mac ") + (inserted ? "insert " : "remove ") + info.modId().stringValue());
    // The shadow takes the chip model of the module that finds none. A later insertion keeps it
    // even when its chip model differs, and a removal leaves it in place.
    if (inserted && !macTblShadow() && makeShadow) {
      macTblShadowIs(info.chipInfo.chipModel, KeldaL2::macAddrTblShadowFactory("macAddrTblShadow"));
    }
  }
  void processModuleComplete() override { calls_->push_back("mac processModuleComplete"); }
  void mlagHostTableIs(Qit::Arg<Qit::Ptr<Mlag::HostTable const>>) override {
    calls_->push_back("mac mlagHostTable");
  }
  void reconcileMacTable(Qit::Ptr<Bridging::Config const> const&, Qit::Ptr<Qit::Entity const> const&,
                         Qit::Ptr<Qit::Entity const> const&, Qit::Ptr<Qit::Entity> const&,
                         Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&,
                         Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {
    calls_->push_back("mac reconcile");
  }
  // From here on the overrides record nothing and give neutral answers, so a test cannot tell from
  // the call list that one of them was called.
  void handleParityEvent(Ozo::ParityEvent::Key) override {}
  OzoTypes::TableAddStatus addMcastHost(Bridging::MacVlanPair const&, std::int64_t, std::uint32_t) override {
    return OzoTypes::TableAddStatus(0);
  }
  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const&, Nexo::IntfId const&, std::uint16_t, bool,
                                   Bridging::EntryType) override {
    return OzoTypes::TableAddStatus(0);
  }
  void removeHost(Bridging::MacVlanPair const&, Bridging::EntryType) override {}
  void flushVlanPort(std::int32_t, Nexo::IntfId const&) override {}
  void flushVlan(std::uint16_t) override {}
  void flushVlanLag(std::int32_t, Nexo::IntfId const&) override {}
  void flushAll() override {}
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType, Ozo::MacEntryKey const&,
                                                       Nexo::IntfId const&, Bridging::EntryType, std::int64_t,
                                                       std::uint32_t, std::uint64_t,
                                                       KeldaL2::VxlanInfo) override {
    return nullptr;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const&,
                                                              Nexo::IntfId const&) override {
    return nullptr;
  }
  // Returns false and leaves the output parameters untouched, so a caller that reads them anyway
  // sees its own earlier values.
  bool getKeldaPort(Nexo::IntfId const&, KeldaL2::PortType&, KeldaCentral::KeldaPortId&,
                    KeldaCentral::KeldaLag&) const override {
    return false;
  }
  void syncMacTbl(std::uint64_t, bool) override {}
  std::uint16_t vlanSvp(Bridging::VlanId) const override { return 0; }
  bool switchIntfNativeVlan(Nexo::IntfId const&, Bridging::VlanId*) const override { return false; }
  void newMacEventIs(KeldaCentral::ModId, KeldaL2::MacEvent const&) override {}
  void handleLearningEvent(KeldaL2::MacEvent const&) override {}
  void handleAgingEvent(KeldaL2::MacEvent const&) override {}

  // Read at every insertion: cleared before the first one, it lets a test run the agent without a
  // shadow; set again later, the next insertion makes one.
  bool makeShadow = true;

 private:
  Calls* calls_;
};

// A table manager of the VLAN translation kind, recording its module and ready calls.
template <class If>
class ManagerDouble : public If {
 public:
  ManagerDouble(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {}
  void handleModule(KeldaCentral::ModuleInfo const& info, bool inserted) override {
    calls_->push_back(name_ + (inserted ? " insert " : " remove ") + info.modId().stringValue());
  }
  // Not marked override, so that the template also fits an interface without this pair. The two
  // VLAN translation doubles below repeat the pair with override, which makes the compiler check
  // it against their interfaces.
  bool subIntfHwReady() const { return ready_; }
  // The line is recorded for false as well as true and does not carry the value. A test that cares
  // which it was has to ask subIntfHwReady() afterwards.
  void subIntfHwReadyIs(bool ready) {
    ready_ = ready;
    calls_->push_back(name_ + " hwReady");
  }

 private:
  std::string name_;
  Calls* calls_;
  bool ready_ = false;
};
// Inherited constructors keep the access they have in the base, so this class can be constructed
// from outside although the using line stands in a private section. The overrides are private here
// too, and are called through a base.
class VlanXlateDouble : public ManagerDouble<KeldaL2::VlanXlateManagerIf> {
  using ManagerDouble::ManagerDouble;
  // The qualified name is needed: a plain subIntfHwReady() would find this override again and
  // recurse without end.
  bool subIntfHwReady() const override { return ManagerDouble::subIntfHwReady(); }
  void subIntfHwReadyIs(bool r) override { ManagerDouble::subIntfHwReadyIs(r); }
};
class EgrVlanXlateDouble : public ManagerDouble<KeldaL2::EgrVlanXlateManagerIf> {
  using ManagerDouble::ManagerDouble;
  bool subIntfHwReady() const override { return ManagerDouble::subIntfHwReady(); }
  void subIntfHwReadyIs(bool r) override { ManagerDouble::subIntfHwReadyIs(r); }
};
using VtapDouble = ManagerDouble<KeldaL2::VtapManagerIf>;

// A feature machine of another subsystem, recording what the agent asks of it ("switchIntf initialized 1",
// "subIntf module 3", "subIntfHelper updateHwStatus 1").
class MachineDouble : public KeldaL2::SubIntfSmIf {
 public:
  // Construction is recorded too, so a test can check the order in which machines are made and
  // initialized: "switchIntf made" comes before "switchIntf initialized 1".
  MachineDouble(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {
    calls_->push_back(name_ + " made");
  }
  void initializedIs(bool initialized) override {
    calls_->push_back(name_ + " initialized " + (initialized ? "1" : "0"));
  }
  void handleModule(KeldaCentral::ModuleInfo const& info) override {
    calls_->push_back(name_ + " module " + info.modId().stringValue());
  }

 private:
  std::string name_;
  Calls* calls_;
};
class SubIntfHelperDouble : public KeldaL2::SubIntfOzoHelperIf {
 public:
  explicit SubIntfHelperDouble(Calls* calls) : calls_(calls) { calls_->push_back("subIntfHelper made"); }
  void updateHwStatusIs(bool update) override {
    calls_->push_back(std::string("subIntfHelper updateHwStatus ") + (update ? "1" : "0"));
  }

 private:
  Calls* calls_;
};

// The VXLAN start-up's helpers and machines of this system, recording in the same way ("vxlanL2 state").
template <class If>
class VxlanDouble : public If {
 public:
  VxlanDouble(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {
    calls_->push_back(name_ + " made");
  }
  // Records that the state was handed over, but neither keeps nor looks at it: passing null leaves
  // the same line.
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const&) override {
    calls_->push_back(name_ + " state");
  }

 protected:
  std::string name_;
  Calls* calls_;
};
// Adds the initialization call that the VTI status machine has on top of the shared state call.
// The VXLAN L2 machine is made straight from the template, without it.
class VtiStatusDouble : public VxlanDouble<KeldaL2::VxlanVtiStatusSmIf> {
 public:
  using VxlanDouble::VxlanDouble;
  void initializedIs(bool initialized) override {
    calls_->push_back(name_ + " initialized " + (initialized ? "1" : "0"));
  }
};
class VniSmDouble : public OzoHelper::OzoHelperVniSm {
 public:
  // Just the construction is recorded; the list pointer is not kept. The real base class runs with
  // both of its constructor arguments null.
  explicit VniSmDouble(Calls* calls) : OzoHelper::OzoHelperVniSm(nullptr, nullptr) {
    calls->push_back("vxlanHelperVni made");
  }
};

// What the factories were asked for, by manager.
struct ManagerArgs {
  // The last two lists grow by two entries per manager made: table size then key shift for
  // egrVlanXlate, ingress then egress size for vtap. After two builds egrVlanXlate has four
  // entries, and the newest pair is at indexes 2 and 3.
  std::vector<Qit::U32> vfi, svp, vlanXlate, egrVlanXlate, vtap;  // sizes (and the egress key shift)
};

// The factories installed here are process-wide and capture this world's address. Keep one world
// alive at a time: a second would take over the factories, and whichever is destroyed first would
// clear them for the other.
struct ChipWorld {
  // fabricOffset 4, maxSwitchChips 6 unless the test sets others; VLAN translation on the system.
  explicit ChipWorld(KeldaCentral::KeldaModel model = 8) : model(model) {
    // The environment, the trace mask and the attached mask belong to the process, not the world.
    // They are set before the agent is created, and the destructor clears them so that the next
    // test does not inherit them.
    setenv("BLINKLOG_DISABLE", "1", 1);
    Qit::TraceHandle::maskIs("KeldaL2UnicastAgent", 0x3ff);
    KeldaL2::attachedFapmaskIs(0);
    KeldaL2::UnicastManagerFactories f;
    // The VFI and SVP managers are plain interface objects rather than recording doubles. They
    // show up in args by their table size and never add a line to calls.
    f.vfi = [this](KeldaL2::UnicastAgent const&, KeldaL2::VfiManagerArgs const& a) {
      args.vfi.push_back(a.vfiTableSize);
      return Qit::Ptr<KeldaL2::VfiManagerIf>(new KeldaL2::VfiManagerIf());
    };
    f.svp = [this](KeldaL2::UnicastAgent const&, KeldaL2::SvpManagerArgs const& a) {
      args.svp.push_back(a.svpTableSize);
      return Qit::Ptr<KeldaL2::SvpManagerIf>(new KeldaL2::SvpManagerIf());
    };
    f.vlanXlate = [this](KeldaL2::UnicastAgent const&, KeldaL2::VlanXlateManagerArgs const& a) {
      args.vlanXlate.push_back(a.tblSize);
      return Qit::Ptr<KeldaL2::VlanXlateManagerIf>(new VlanXlateDouble("vlanXlate", &calls));
    };
    f.egrVlanXlate = [this](KeldaL2::UnicastAgent const&, KeldaL2::EgrVlanXlateManagerArgs const& a) {
      args.egrVlanXlate.push_back(a.tblSize);
      args.egrVlanXlate.push_back(a.keyShift);
      return Qit::Ptr<KeldaL2::EgrVlanXlateManagerIf>(new EgrVlanXlateDouble("egrVlanXlate", &calls));
    };
    f.vtap = [this](KeldaL2::UnicastAgent const&, KeldaL2::VtapManagerArgs const& a) {
      args.vtap.push_back(a.ivtapTableSize);
      args.vtap.push_back(a.evtapTableSize);
      return Qit::Ptr<KeldaL2::VtapManagerIf>(new VtapDouble("vtap", &calls));
    };
    // Installed before the agent is created below, so that even a manager made during its creation
    // would come from these factories.
    KeldaL2::unicastManagerFactoriesIs(f);
    KeldaL2::UnicastMachineFactories m;
    // One double serves several machine kinds, since a SubIntfSmIf also converts to
    // UnicastFeatureSmIf. It writes to machineCalls, which keeps the feature machines' order apart
    // from the helper and manager lines in calls.
    auto made = [this](char const* name) {
      return Qit::Ptr<MachineDouble>(new MachineDouble(name, &machineCalls));
    };
    m.switchIntf = [this, made](KeldaL2::UnicastAgent&, Qit::Ptr<Qit::Clock const> const& clock,
                                Qit::Ptr<KeldaL2::SvpConfig> const& svpConfig) {
      // Bare addresses, meant for comparing identity. They hold no reference, so they must not be
      // used to reach the objects.
      switchIntfArgs = {clock.ptr(), svpConfig.ptr()};
      // The pointer from made() is a temporary that lives until the end of this statement, so the
      // object stays referenced while the new pointer takes it over.
      return Qit::Ptr<KeldaL2::UnicastFeatureSmIf>(made("switchIntf").ptr());
    };
    m.vlanMapping = [this, made](KeldaL2::UnicastAgent&, KeldaL2::VlanMappingSmArgs const& a) {
      vlanMappingArgs = a;
      return Qit::Ptr<KeldaL2::UnicastFeatureSmIf>(made("vlanMapping").ptr());
    };
    m.flowVlanXlate = [made](KeldaL2::UnicastAgent&, KeldaL2::FlowVlanXlateArgs const&) {
      return Qit::Ptr<KeldaL2::UnicastFeatureSmIf>(made("flowVlanXlate").ptr());
    };
    m.subIntfPortVT = [made](KeldaL2::UnicastAgent&, Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const&) {
      return Qit::Ptr<KeldaL2::UnicastFeatureSmIf>(made("subIntfPortVT").ptr());
    };
    m.subIntfOzoHelper = [this](KeldaL2::UnicastAgent&, KeldaL2::SubIntfOzoHelperArgs const& a) {
      subIntfHelperArgs = a;
      return Qit::Ptr<KeldaL2::SubIntfOzoHelperIf>(new SubIntfHelperDouble(&machineCalls));
    };
    m.subIntf = [this, made](KeldaL2::UnicastAgent&, KeldaL2::SubIntfSmArgs const& a) {
      subIntfArgs = a;
      return Qit::Ptr<KeldaL2::SubIntfSmIf>(made("subIntf").ptr());
    };
    // Makes the real VTEP helper from the agent's arguments. Two lines are recorded, first the
    // name the agent chose and then "helperVtep made", so a check by position has to count both.
    m.helperVtep = [this](KeldaL2::UnicastAgent&, KeldaL2::HelperVtepArgs const& a) {
      machineCalls.push_back(std::string(a.name));
      machineCalls.push_back("helperVtep made");
      return Qit::Ptr<KeldaL2::VxlanHelperVtep>(
          new KeldaL2::VxlanHelperVtep(a.name, a.svpConfig, a.svpStatus, a.fcsd));
    };
    m.helperVni = [this](KeldaL2::UnicastAgent&, Qit::Name const& name) {
      machineCalls.push_back("helperVni made");
      return Qit::Ptr<OzoHelper::OzoHelperVni>(new OzoHelper::OzoHelperVni(name));
    };
    m.nativeVlanList = [this](KeldaL2::UnicastAgent&) {
      machineCalls.push_back("nativeVlanList made");
      return KeldaL2::nativeVlanTrunkPortListFactory();
    };
    m.vxlanSwitchIntf = [made](KeldaL2::UnicastAgent&, Qit::Ptr<KeldaL2::NativeVlanTrunkPortList> const&) {
      return Qit::Ptr<KeldaL2::UnicastFeatureSmIf>(made("vxlanSwitchIntf").ptr());
    };
    m.vxlanHelperVni = [this](KeldaL2::UnicastAgent&, KeldaL2::VxlanHelperVniSmArgs const& a) {
      vxlanHelperVniArgs = a;
      return Qit::Ptr<OzoHelper::OzoHelperVniSm>(new VniSmDouble(&machineCalls));
    };
    // The agent's name for the machine is recorded first, and the double's constructor then adds
    // "vxlanVtiStatus made". The two SVP arguments are not recorded.
    m.vxlanVtiStatus = [this](KeldaL2::UnicastAgent&, Qit::Name const& name,
                              Qit::Ptr<KeldaL2::SvpConfig> const&, Qit::Ptr<KeldaL2::SvpStatus> const&) {
      machineCalls.push_back(std::string(name));
      return Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf>(new VtiStatusDouble("vxlanVtiStatus", &machineCalls));
    };
    m.vxlanL2 = [this](KeldaL2::UnicastAgent&, KeldaL2::VxlanVtiStatusSmIf* vti,
                       OzoHelper::OzoHelperVniSm* vni) {
      vxlanL2Args = {vti, vni};
      return Qit::Ptr<KeldaL2::VxlanL2SmIf>(new VxlanDouble<KeldaL2::VxlanL2SmIf>("vxlanL2", &machineCalls));
    };
    KeldaL2::unicastMachineFactoriesIs(m);
    KeldaCentral::keldaAttributes()->aggrChip()->vlanXlateSupportedIs(true);
    auto agentPtr = host.createAgent("KeldaL2::UnicastAgent", "unicast");
    // The host creates agents by type name. The cast gives null for an object of another type, so
    // the name and the cast have to agree before the limits are set.
    agent = Qit::Ptr<KeldaL2::UnicastAgent>(dynamic_cast<KeldaL2::UnicastAgent*>(agentPtr.ptr()));
    agent->maxSwitchChipsIs(6);
    agent->fabricOffsetIs(4);
  }
  // The order matters. The agent lets go of the helper and cleans up while the chips and the call
  // lists still exist, then drops the ring manager and goes itself, and the chips follow. The
  // factories are emptied because their lambdas point into this world.
  ~ChipWorld() {
    agent->macAddrSmHelperIs(nullptr);
    helper = nullptr;
    agent->doUnicastAgentCleanup();
    agent->cmdRingManagerIs(nullptr);
    agent = nullptr;
    chips.clear();
    KeldaL2::unicastManagerFactoriesIs({});
    KeldaL2::unicastMachineFactoriesIs({});
    KeldaL2::attachedFapmaskIs(0);
    Qit::TraceHandle::maskIs("KeldaL2UnicastAgent", 0);
    unsetenv("BLINKLOG_DISABLE");
  }

  // A MAC helper double on the agent, over the host's staging record.
  HelperDouble& withHelper() {
    // Each call makes a new wheel and a new helper and puts them in place of the earlier ones, so
    // a reference returned before should not be used after a second call.
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    helper = new HelperDouble(timerWheel, host.fcsd(), staging, &calls);
    agent->macAddrSmHelperIs(helper);
    return *helper;
  }

  // The module as the chip layer reports it (in the system status and the common data), with a simulated
  // chip whose coprocessor attaches.
  KeldaCentral::ModuleInfo module(unsigned m, bool fabric = false, KeldaCentral::KeldaModel chipModel = 0) {
    // A chipModel of 0 means the world's own model: module(3) in a default world reports model 8,
    // and its third argument is 7 + 3 = 10.
    auto const info = host.insertModule(m, chipModel ? chipModel : model, 7 + m, fabric);
    // The chip is made once per module number and kept. Inserting the module again after a removal
    // meets the same chip with the state it had, and asking for another model then does not
    // rebuild it.
    if (!chips[m])
      chips[m] = std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, info.chipInfo.chipModel, 1));
    return info;
  }
  SchanAccel::Coprocessor cop(unsigned m) const {
    // Each module gets its own bit: module 3 is "cop3" with mask 8. The one is widened to 64 bits
    // before the shift, so m has to stay below 64.
    return SchanAccel::Coprocessor("cop" + std::to_string(m), m, SchanAccel::Fapmask(std::uint64_t(1) << m));
  }
  // Both insertion hooks, then the loop until idle (attachment, queued writes).
  KeldaCentral::ModuleInfo insert(unsigned m, bool fabric = false) {
    // The module and its chip must exist before the hooks run, because the work they start is
    // carried out against the chip. This always uses the world's model; for a different one, call
    // module() and the hooks directly.
    auto const info = module(m, fabric);
    agent->preHandleModuleInsertion(info, cop(m));
    agent->postHandleModuleInsertion(info, cop(m));
    host.runUntilIdle();
    return info;
  }
  void remove(unsigned m) {
    // The module information is read back from the system status, so the module must have been
    // inserted before. Just the deletion hook runs: neither the status entry nor the simulated
    // chip is taken away here.
    auto const info = host.world().sysStatus()->modInfo(KeldaCentral::ModId(m));
    agent->postHandleModuleDeletion(info, cop(m));
    host.runUntilIdle();
  }
  // Returns this one facility's messages, which depend on the mask the constructor turned on.
  std::vector<std::string> traces() const { return sink.messages("KeldaL2UnicastAgent"); }

  KeldaCentral::KeldaModel model;
  KeldaTest::TestHost host;
  Qit::CapturingTraceSink sink;
  // The doubles write here through bare pointers, so the list is declared ahead of the agent and
  // the helper and is destroyed after them.
  Calls calls;
  ManagerArgs args;
  // The feature machines' calls and the arguments they were made with.
  Calls machineCalls;
  std::pair<void const*, void const*> switchIntfArgs;
  // This and the argument records below hold the latest call; a machine made a second time
  // overwrites the first one's arguments.
  KeldaL2::VlanMappingSmArgs vlanMappingArgs;
  KeldaL2::SubIntfOzoHelperArgs subIntfHelperArgs;
  KeldaL2::SubIntfSmArgs subIntfArgs;
  KeldaL2::VxlanHelperVniSmArgs vxlanHelperVniArgs;
  // The VTI status machine first, then the VNI machine, as addresses to compare with the doubles
  // the agent was given.
  std::pair<void const*, void const*> vxlanL2Args;
  Qit::Ptr<KeldaL2::UnicastAgent> agent;
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  // Exists from construction, so a test can fill it in before withHelper() hands it to the helper.
  Qit::Ptr<KeldaL2::L2xStagingConfig> staging = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<HelperDouble> helper;
  std::map<unsigned, std::unique_ptr<ChipSim::Chip>> chips;
};

}  // namespace UnicastTest
