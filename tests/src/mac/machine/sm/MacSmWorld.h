// A world for the MAC address state machine: a manual clock, the common chip data, the mounted shadow
// record, simulated chips as modules (each with its L2 table) and the real state machine, which makes the
// shadow, the queue manager and one real programmer per module as the unicast agent hands it the modules.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoMacEvents.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2Table.h"
#include "chipsim/helpers/TestDma.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "schan/KeldaL2L2ModFifo.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace MacSmTest {

inline Nexo::EthAddr mac(std::uint64_t n) { return Nexo::EthAddr::fromU64(0x001c73000000ull + n); }
inline Bridging::MacVlanPair key(std::uint64_t n, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(mac(n), Bridging::VlanId(vlan));
}
inline std::uint64_t bit(unsigned m) { return std::uint64_t(1) << m; }

// The VXLAN records the state machine reads: mapped VLANs (VFI = VLAN + 4000), remote tunnel endpoints, edge
// virtual ports of (interface, VLAN) and VLAN source virtual ports; one double per record, over one data set.
struct VxlanData {
  std::set<std::uint16_t> mapped;
  std::set<std::uint16_t> remoteVteps;
  std::map<std::uint16_t, std::string> remoteVtepAddrs;  // endpoint address of a remote VTEP's port
  std::map<std::pair<std::string, std::uint16_t>, std::uint16_t> edge;
  std::map<std::uint16_t, std::uint16_t> vlanSvps;
};
class VxlanL3ConfigDouble : public KeldaL2::VxlanL3ConfigIf {
 public:
  explicit VxlanL3ConfigDouble(VxlanData const* d) : d_(d) {}
  bool vlanMapping(Bridging::VlanId vlan) const override { return d_->mapped.count(vlan.value()) != 0; }
  std::uint16_t mappingVfi(Bridging::VlanId vlan) const override {
    return vlanMapping(vlan) ? static_cast<std::uint16_t>(vlan.value() + 4000) : 0;
  }

 private:
  VxlanData const* d_;
};
class VxlanL2StateDouble : public KeldaL2::VxlanL2StateIf {
 public:
  explicit VxlanL2StateDouble(VxlanData const* d) : d_(d) {}
  bool isRemoteVtepSvp(std::uint16_t svp) const override { return d_->remoteVteps.count(svp) != 0; }
  Nexo::IntfId edgePortOfSvp(std::uint16_t) const override { return Nexo::IntfId(); }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t svp) const override {
    auto it = d_->remoteVtepAddrs.find(svp);
    return it == d_->remoteVtepAddrs.end() ? Nexo::IpAddr() : Nexo::IpAddr::fromString(it->second);
  }
  std::vector<std::uint16_t> remoteVtepSvps() const override {
    return std::vector<std::uint16_t>(d_->remoteVteps.begin(), d_->remoteVteps.end());
  }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const&) const override { return {}; }
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override {
    auto it = d_->edge.find({intf.stringValue(), vlan.value()});
    return it == d_->edge.end() ? 0xffff : it->second;
  }

 private:
  VxlanData const* d_;
};
class VxlanL3StatusDouble : public KeldaL2::VxlanL3StatusIf {
 public:
  explicit VxlanL3StatusDouble(VxlanData const* d) : d_(d) {}
  std::optional<std::uint16_t> vlanSvp(Bridging::VlanId vlan) const override {
    auto it = d_->vlanSvps.find(vlan.value());
    if (it == d_->vlanSvps.end()) return std::nullopt;
    return it->second;
  }

 private:
  VxlanData const* d_;
};

// One chip module: its information, its coprocessor and the simulated chip with its L2 table.
struct Module {
  Module(std::uint32_t modId, std::uint32_t chipModel, ChipSim::DmaAccess* dma, bool fabric = false)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             fabric ? 0 : modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(bit(modId))),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, 4), dma),
        table(chip) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
};

class MacSmWorld : public ::testing::Test {
 protected:
  MacSmWorld() {
    unsetenv("SIMULATION_MODEL");
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    sm = KeldaL2::keldaL2MacAddrSmHelperFactory(Qit::Name("macHelper"), timerWheel, fcsd, 0, staging,
                                                KeldaL2::l2StagingStatusFactory(), nullptr, bridgingConfig);
    sm->macAddrTblShadowIs(record);
    sm->l2ModFifoIntake()->clearModuleInfo();
    sm->l2ModEventSm()->initializedIs(true);
    OzoHelper::macEventListenerIs([this](Ozo::OzoEvent const& e) { posted.push_back(e); });
  }
  ~MacSmWorld() override {
    OzoHelper::macEventListenerIs(nullptr);
    sm = nullptr;
    modules.clear();
    KeldaCentral::keldaAttributes()->reset();
  }

  // Hands a module to the state machine as the unicast agent's module hooks do.
  Module& insert(std::uint32_t modId, std::uint32_t chipModel = 2, bool fabric = false) {
    auto m = std::make_unique<Module>(modId, chipModel, &dma, fabric);
    Module& ref = *m;
    modules[modId] = std::move(m);
    sm->handleModule(ref.info, ref.cop, true);
    sm->l2ModFifoIntake()->handleModuleInfo(ref.info, true);
    return ref;
  }
  void remove(std::uint32_t modId) {
    sm->handleModule(modules[modId]->info, modules[modId]->cop, false);
    sm->l2ModFifoIntake()->handleModuleInfo(modules[modId]->info, false);
  }

  // A front-panel port of the common chip data, both ways.
  void port(std::string const& name, std::uint16_t modId, std::uint16_t portNum) {
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId(name), KeldaCentral::KeldaPortId(modId, portNum));
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(modId, portNum), Nexo::IntfId(name));
  }
  // A port-channel with a trunk id and member ports (interfaces made with `port`).
  void lag(std::string const& name, std::int32_t trunk, std::vector<std::string> const& members) {
    fcsd->keldaIntfToLagIs(Nexo::IntfId(name), KeldaCentral::KeldaLag(trunk));
    fcsd->keldaLagToIntfIs(KeldaCentral::KeldaLag(trunk), Nexo::IntfId(name));
    KeldaCentral::KeldaPortList list;
    Ozo::OzoPortList memberList;
    for (std::string const& m : members) {
      list.port.push_back(fcsd->keldaIntfToPortId(Nexo::IntfId(m)));
      fcsd->portToLagIs(Nexo::IntfId(m), Nexo::IntfId(name));
      memberList.intfIs(Nexo::IntfId(m), true);
    }
    fcsd->keldaLagToPortIdIs(KeldaCentral::KeldaLag(trunk), list);
    fcsd->lagToPortIs(Nexo::IntfId(name), memberList);
  }

  // What the simulated chip of `unit` reports through its FIFO when it learns `m` in `vlan` on
  // (`modId`, `portNum`) at table index `index` (chip model 2), read by the intake as one buffer.
  void learnRecord(std::uint32_t unit, Nexo::EthAddr m, std::uint16_t vlan, std::uint8_t modId,
                   std::uint8_t portNum, std::uint32_t index, std::uint8_t op = KeldaL2::L2MOD_OP_LEARN) {
    std::vector<std::uint32_t> words(4, 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(2), reinterpret_cast<std::uint8_t*>(words.data()), 16, false,
                       0);
    v.validIs(1);
    v.keyTypeIs(0);
    v.vlanIdIs(vlan);
    v.macAddrIs(m);
    v.moduleIdIs(modId);
    v.portNumIs(portNum);
    v.localSaIs(1);
    fifo.recordIs(unit, 2, op, index, words.data(), 4);
    std::vector<std::uint8_t> buf{static_cast<std::uint8_t>(unit), 0, 0, 0};
    std::vector<std::uint8_t> const records = fifo.pendingRecords(unit);
    buf.insert(buf.end(), records.begin(), records.end());
    fifo.pendingDel(unit);
    sm->l2ModFifoIntake()->handleBuffer(buf.data(), std::uint32_t(buf.size()));
  }
  // The module and port of the L2 entry of a key on a module's chip (model 2).
  std::optional<KeldaCentral::KeldaModPort> chipPort(std::uint32_t modId, Nexo::EthAddr a,
                                                     std::uint16_t vlan) {
    std::optional<std::uint32_t> const slot = slotOf(modId, a, vlan);
    if (!slot) return std::nullopt;
    std::vector<std::uint32_t> words = modules[modId]->table.entryAt(*slot);
    KeldaL2::L2Entry const v(KeldaCentral::getChipType(2), reinterpret_cast<std::uint8_t*>(words.data()),
                             static_cast<std::uint16_t>(words.size() * 4), true, 0);
    return KeldaCentral::KeldaModPort(v.moduleId(), v.portNum());
  }

  // The L2 table slot of a key on a module, if stored.
  std::optional<std::uint32_t> slotOf(std::uint32_t modId, Nexo::EthAddr a, std::uint16_t vlan,
                                      bool wide = false) {
    return modules[modId]->table.find(
        ChipSim::L2Table::Key{static_cast<std::uint8_t>(wide ? 1 : 0), vlan, a.toU64(), wide});
  }
  KeldaL2::StagedModId::Stage stage(std::uint32_t modId) {
    return staging->stagedModId(KeldaCentral::ModId(modId)).stage();
  }

  // Long enough for the queue timers and the rings, short of the queue base's 1 s retry.
  void run(double seconds = 0.1) { Qit::activityManager()->runFor(seconds); }
  // VXLAN running: the state machine reads the double's records.
  void vxlanOn() {
    sm->vxlanL3ConfigIs(new VxlanL3ConfigDouble(&vxlanData));
    sm->vxlanL2StateIs(new VxlanL2StateDouble(&vxlanData));
    sm->vxlanL3StatusIs(new VxlanL3StatusDouble(&vxlanData));
  }

  Qit::ManualClockScope clock;
  ChipSimTest::TestDma dma;
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::L2xStagingConfig> staging = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<Bridging::Config> bridgingConfig = new Bridging::Config(Qit::Name("config"));
  Qit::Ptr<KeldaL2::MacAddrTblShadow> record =
      KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  std::map<std::uint32_t, std::unique_ptr<Module>> modules;
  ChipSim::L2ModFifo fifo{"kelda-test-unbound-fifo"};
  std::vector<Ozo::OzoEvent> posted;  // what reached the forwarding library
  VxlanData vxlanData;
  VxlanData* vxlan = &vxlanData;
  Qit::Ptr<KeldaL2::MacAddrSm> sm;
};

}  // namespace MacSmTest
