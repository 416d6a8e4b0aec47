// A small world for the MAC table shadow: its own DMA namespace, a manual clock, common chip data, the
// mounted shadow record, and a double of the MAC address state machine and its queue manager that records
// what the shadow asks of them (removals mark the entry, as the state machine does).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace ShadowTest {

using KeldaCentral::KeldaLag;
using KeldaCentral::KeldaPortId;
using KeldaL2::MacEntry;
using KeldaL2::MacTblShadow;
using KeldaL2::PortType;

// The low 24 bits of n fill the last three address bytes, so key(1) ends in 00:00:01 and
// key(0x10203) in 01:02:03. Numbers that differ by a multiple of 2^24 give the same key.
inline Bridging::MacVlanPair key(std::uint32_t n, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(
      Nexo::EthAddr(0, 0x1c, 0x73, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)),
      Bridging::VlanId(vlan));
}

// One object plays both roles: macQueueMgr() hands back the double itself, so commands and flush
// completions land in the same public records as removals and adds. Tests fill the maps to steer
// the answers and read the vectors, which keep call order. It carries out none of the queued
// commands.
class HelperDouble : public KeldaL2::MacShadowHelperIf, public KeldaL2::MacQueueMgrIf {
 public:
  // The hardware form of each interface the double knows.
  struct Form {
    // SetUp fills a Form by position, so the order type, port, lag has to stay.
    PortType type;
    KeldaPortId sp;
    KeldaLag lag;
  };
  std::map<std::string, Form> forms;
  std::map<std::string, std::uint16_t> nativeVlan;
  // Only the presence of a key counts: an entry stored with false still makes isRemoteVtepSvp()
  // answer true.
  std::map<std::uint16_t, bool> remoteVtepSvp;
  std::map<std::pair<std::string, std::uint16_t>, std::uint16_t> edgeSvps;
  // VXLAN VLANs and their source virtual ports.
  std::map<std::uint16_t, std::uint16_t> vlanSvps;

  MacTblShadow* shadow = nullptr;
  Qit::ManualClockScope* clock = nullptr;
  Qit::Seconds removeCost = 0.0;  // manual time each removal takes
  std::uint32_t hitbitAddr = 0;
  std::vector<Bridging::MacVlanPair> removed;
  std::vector<Qit::Ptr<KeldaL2::KeldaMacAddrCmd>> queued;
  int flushCompleted = 0;
  std::vector<std::pair<std::int32_t, std::string>> flushPorts, flushLags;
  // Raised once for each command keldaMacAddrCmdIs() builds. The fixture's cmd() takes its own
  // number instead, 1 by default.
  std::uint64_t nextTxn = 100;

  void hitbitDmaAddrIs(std::uint32_t addr) override { hitbitAddr = addr; }
  // Each request is recorded, even for an address the shadow doesn't hold, but only a valid entry
  // is marked. The mark doesn't remove the entry; that takes delete completions through
  // entryDel(). The clock moves last, so with a removeCost of 0.5 three removals take 1.5 manual
  // seconds.
  void removeHost(Bridging::MacVlanPair const& k, Bridging::EntryType) override {
    removed.push_back(k);
    if (shadow && shadow->macEntry(k).valid()) shadow->markForDeletion(k);
    if (clock && removeCost > 0) clock->advance(removeCost);
  }
  KeldaL2::MacQueueMgrIf* macQueueMgr() override { return this; }
  // The command is kept, not executed. A test that wants its effect has to pass a completion to
  // entryIs() or entryDel() itself.
  void handleAddrOp(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const& cmd) override { queued.push_back(cmd); }
  void handleFlushOpCompleted() override { ++flushCompleted; }

  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type,
                                                       Ozo::MacEntryKey const& k, Nexo::IntfId const& intf,
                                                       Bridging::EntryType entryType, std::int64_t groupIndex,
                                                       std::uint32_t classId, std::uint64_t bitmap,
                                                       KeldaL2::VxlanInfo vxlInfo) override {
    PortType pt = PortType::dropPort;
    KeldaPortId sp;
    KeldaLag lag;
    // The result is ignored on purpose of the defaults above: an unknown interface leaves them
    // untouched, so the command becomes one for a drop port, as with an empty interface.
    getKeldaPort(intf, pt, sp, lag);
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(type, k, intf, entryType, groupIndex, nextTxn++, classId, pt,
                                               sp, lag, vxlInfo);
    // These are the modules asked for. The modules that succeeded are a separate bitmap, which
    // this command leaves unset.
    cmd->reqBitmapIs(bitmap);
    return cmd;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& k,
                                                              Nexo::IntfId const& intf) override {
    // The interface passed in only selects the key's view, plain bridge when empty and double-wide
    // otherwise. The command itself carries no interface, so it resolves to a drop port, and it
    // requests no modules.
    return keldaMacAddrCmdIs(
        Ozo::macCmdDelete,
        Ozo::MacEntryKey(k.macAddr(), k.vlanId(),
                         intf.empty() ? Ozo::macHwKeyBridge() : Ozo::macHwKeyBridgeDwide()),
        Nexo::IntfId(), Bridging::EntryType(0), 0, 0, 0, KeldaL2::VxlanInfo());
  }
  // Callers must initialise the outputs: an empty interface succeeds but sets only the type, and
  // an unknown one returns false with nothing written.
  bool getKeldaPort(Nexo::IntfId const& intf, PortType& pt, KeldaPortId& sp, KeldaLag& lag) const override {
    if (intf.empty()) {
      pt = PortType::dropPort;
      return true;
    }
    auto it = forms.find(intf.stringValue());
    if (it == forms.end()) return false;
    pt = it->second.type;
    // A trunk is identified by its lag, so the caller's port value is left as it was.
    if (it->second.type != PortType::trunkPort) sp = it->second.sp;
    lag = it->second.lag;
    return true;
  }
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override {
    auto it = edgeSvps.find({intf.stringValue(), vlan.value()});
    // 0xffff stands for no virtual port, here and in vlanSvp().
    return it == edgeSvps.end() ? 0xffff : it->second;
  }
  bool isRemoteVtepSvp(std::uint16_t vp) const override { return remoteVtepSvp.count(vp) != 0; }
  Nexo::IntfId edgeSvpPort(std::uint16_t) const override { return Nexo::IntfId(); }
  bool vlanHasVxlanMapping(Bridging::VlanId vlan) const override { return vlanSvps.count(vlan.value()) != 0; }
  std::uint16_t vlanSvp(Bridging::VlanId vlan) const override {
    auto it = vlanSvps.find(vlan.value());
    return it == vlanSvps.end() ? 0xffff : it->second;
  }
  bool switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* native) const override {
    auto it = nativeVlan.find(intf.stringValue());
    if (it == nativeVlan.end()) return false;
    *native = Bridging::VlanId(it->second);
    return true;
  }
  void flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) override {
    flushPorts.emplace_back(vlan, intf.stringValue());
  }
  void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) override {
    flushLags.emplace_back(vlan, intf.stringValue());
  }
  struct Added {
    Bridging::MacVlanPair key;
    std::string intf;
    std::uint16_t tunnelId;
    bool movedToLocal;
    Bridging::EntryType entryType;
  };
  std::vector<Added> added;
  Qit::Ptr<Bridging::Status> bridging;
  // The call is only recorded; no entry is written to the shadow, so a test must not expect the
  // address to appear there.
  void addHost(Bridging::MacVlanPair const& k, Nexo::IntfId const& intf, std::uint16_t tunnelId,
               bool movedToLocal, Bridging::EntryType entryType) override {
    added.push_back({k, intf.stringValue(), tunnelId, movedToLocal, entryType});
  }
  Qit::Ptr<Bridging::Status const> bridgingStatus() const override { return bridging; }
  Qit::Ptr<KeldaL2::ModMcIdToPortBitmapDir> portBitmaps;
  Qit::Ptr<KeldaL2::ModMcIdToPortBitmapDir const> modMcIdToPortBitmaps() const override {
    return portBitmaps;
  }
};

// SetUp prepares everything but the shadow, which a test creates with start() or makeShadow(). The
// DMA block and the record outlive a released shadow, so setting shadow to nullptr and calling
// makeShadow() again plays a restart within one test.
class ShadowWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared by the tests of the process, so each gets a namespace of its own (suffix -s0, then
    // -s1) and finds no block left by an earlier one.
    static std::atomic<int> counter{0};
    previousNamespace_ = DmaMem::currentNamespace();
    namespace_ = previousNamespace_ + "-s" + std::to_string(counter++);
    ASSERT_TRUE(DmaMem::namespaceIs(namespace_));
    KeldaCentral::keldaAttributes()->reset();
    fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
    tbl = KeldaL2::macAddrTblShadowFactory("macAddrTblShadow");
    helper.clock = &clock;
    helper.forms["Ethernet1"] = {PortType::fpPort, KeldaPortId(0, 1), KeldaLag()};
    helper.forms["Ethernet2"] = {PortType::fpPort, KeldaPortId(2, 5), KeldaLag()};
    helper.forms["Port-Channel7"] = {PortType::trunkPort, KeldaPortId(), KeldaLag(7)};
  }
  void TearDown() override {
    // The shadow goes first, while its namespace is still current. The previous namespace is then
    // restored before this test's own is dropped.
    shadow = nullptr;
    KeldaCentral::keldaAttributes()->reset();
    DmaMem::namespaceIs(previousNamespace_);
    DmaMem::dropNamespace(namespace_);
  }

  // A shadow on chip model 2 (a 294912-entry table in UFT mode 0), as the state machine starts it.
  Qit::Ptr<MacTblShadow> makeShadow(std::uint32_t uftMode = 0, KeldaCentral::KeldaModel model = 2) {
    // Nothing is reset here, so the constructor meets whatever header and entries the last shadow
    // left. That is what the restart tests rely on.
    Qit::Ptr<MacTblShadow> s = new MacTblShadow(uftMode, fcsd, &helper, model, tbl);
    helper.shadow = s.ptr();
    return s;
  }
  void start() {
    // This is a first start: entries are wiped and the restart count goes up by one, from 0 to 1
    // on a new block. To play a restart that keeps its entries, call makeShadow() instead.
    shadow = makeShadow();
    shadow->resetToCleanState();
    shadow->restartCountIs(shadow->restartCount() + 1);
  }
  static KeldaCentral::ModuleInfo module(unsigned id, std::uint32_t genId) {
    // Id 64, the null module, can be built here; it is handleModule() that refuses it.
    return KeldaCentral::ModuleInfo(KeldaCentral::ModId(id), KeldaCentral::ChipInfo(2, "chip"), genId, 1);
  }
  // The header word at a byte offset of the DMA block.
  std::uint32_t blockWord(std::uint32_t offset) const {
    // The block is mapped by name, so this works with no shadow alive too. Generation ids lie four
    // bytes apart from 0x2014: module 5 is at 0x2014 + 5 * 4 = 0x2028.
    auto* p = static_cast<std::uint8_t*>(dmamem_map(MacTblShadow::dmaBlockName, 1, 0, 0));
    std::uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
  }
  void blockWordIs(std::uint32_t offset, std::uint32_t v) {
    // This goes past the shadow's own setters. Written between two shadows, the words are what the
    // next constructor has to judge.
    auto* p = static_cast<std::uint8_t*>(dmamem_map(MacTblShadow::dmaBlockName, 1, 0, 0));
    std::memcpy(p + offset, &v, 4);
  }
  // A learned address as the state machine writes it (pending, overwrite) on `intf`.
  void learn(Bridging::MacVlanPair const& k, std::string const& intf, bool isStatic = false) {
    // An interface missing from the forms throws std::out_of_range here, unlike in cmd(), where it
    // turns into a drop port.
    HelperDouble::Form f = helper.forms.at(intf);
    shadow->addEntry(0, -1, k.macAddr(), k.vlanId().value(), Bridging::EntryType(isStatic ? 4 : 0), f.type,
                     f.sp, f.lag, KeldaL2::VxlanInfo(), -1, 0, !isStatic, true, true, Nexo::IntfId(intf));
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> cmd(Ozo::IndirectAccessMacCmdType op, Bridging::MacVlanPair const& k,
                                         std::string const& intf = "", std::uint64_t success = 0,
                                         std::uint8_t hwType = Ozo::macHwKeyBridge(), std::uint64_t txn = 1,
                                         std::uint32_t entryType = 0) {
    PortType pt = PortType::dropPort;
    KeldaPortId sp;
    KeldaLag lag;
    // With no interface the type stays a drop port, which is enough for delete completions, as
    // they are matched by key.
    helper.getKeldaPort(Nexo::IntfId(intf), pt, sp, lag);
    auto c = KeldaL2::keldaMacAddrCmdFactory(op, Ozo::MacEntryKey(k.macAddr(), k.vlanId(), hwType),
                                             Nexo::IntfId(intf), Bridging::EntryType(entryType), -1, txn, 0,
                                             pt, sp, lag, KeldaL2::VxlanInfo());
    // One bit per module that answered: 0x5 means modules 0 and 2. A delete completion with 0x1
    // then leaves 0x4 on a marked entry, and a second one with 0x4 removes it.
    c->successBitmapIs(success);
    return c;
  }

  // Declared before the helper, which holds a plain pointer to it, so it is destroyed after the
  // helper.
  Qit::ManualClockScope clock;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl;
  HelperDouble helper;
  // The shadow is given the helper's address, so it must not outlive it. As the later member it is
  // destroyed first, and TearDown releases it earlier still.
  Qit::Ptr<MacTblShadow> shadow;

 private:
  std::string previousNamespace_;
  std::string namespace_;
};

}  // namespace ShadowTest
