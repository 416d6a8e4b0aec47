// Test doubles of the FIFO intake's neighbours: the MAC address state machine (MacEventSinkIf), which
// forwards queued events to a real batcher or keeps them, and a module's MAC programmer, which records the
// entries it is asked to clear.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Qit/Assert.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace fifotest {

struct ProgrammerDouble : KeldaL2::KeldaSchanMacProgrammerIf {
  KeldaCentral::ChipInfo const& chipInfo() const override { return info; }
  void populateL2Entry(int, int, void*, int, KeldaL2::L2EntryFields const&) const override {}
  void setEntryCommonFields(int, std::uint8_t*, int, KeldaL2::PortType, KeldaCentral::KeldaPortId const&,
                            KeldaCentral::KeldaLag) const override {}
  KeldaL2::MacEntry populateMacEntry(std::uint8_t*, int) const override { return KeldaL2::MacEntry(); }
  void handleReplacedEntry(int, KeldaL2::MacEntry const&) override {}
  void handleCmdResponse(std::uint64_t const&, std::uint32_t, Ozo::MacProgramStatus) override {}
  void clearL2xEntries(std::uint32_t memId, std::uint32_t index, std::uint32_t count,
                       bool immediate) override {
    QIT_ASSERT(memId == 0 && count == 1 && !immediate);
    cleared.push_back(index);
  }

  KeldaCentral::ChipInfo info{2, "chip"};
  std::vector<std::uint32_t> cleared;
};

struct ShadowDouble : KeldaL2::MacTblShadowIf {
  std::uint32_t macTblSize() const override { return size; }
  std::uint64_t modInserted() const override { return 0; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return nullptr; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryReplaced(KeldaCentral::ModId, int, KeldaL2::MacEntry const&) override {}
  void handleModuleInitialized(KeldaCentral::ModId) override {}
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const&) override {
    return Ozo::MacProgramStatus(0);
  }
  std::uint32_t size = 32768;
};

struct VxlanDouble : KeldaL2::VxlanL2StateIf {
  bool isRemoteVtepSvp(std::uint16_t vpg) const override { return remoteVteps.count(vpg) != 0; }
  Nexo::IntfId edgePortOfSvp(std::uint16_t vpg) const override {
    auto it = edgeSvps.find(vpg);
    return it == edgeSvps.end() ? Nexo::IntfId() : it->second;
  }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t) const override { return Nexo::IpAddr(); }
  std::vector<std::uint16_t> remoteVtepSvps() const override { return {}; }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const&) const override { return {}; }
  std::uint16_t edgeSvp(Nexo::IntfId const&, Bridging::VlanId) const override { return 65535; }
  std::set<std::uint16_t> remoteVteps;
  std::map<std::uint16_t, Nexo::IntfId> edgeSvps;
};

struct SinkDouble : KeldaL2::MacEventSinkIf {
  void newMacEventIs(KeldaCentral::ModId unit, KeldaL2::MacEvent const& event) override {
    QIT_ASSERT(unit == event.unit());
    if (onQueue) onQueue(event);
    queued.push_back(event);
    if (batcher) batcher->newMacEventIs(event);
  }
  // With `direct`, the intake queues on `batcher` itself, past newMacEventIs.
  KeldaL2::L2ModEventSm* macEventBatcher() const override { return direct ? batcher.ptr() : nullptr; }
  void removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType type) override {
    removed.emplace_back(key, type);
  }
  KeldaL2::KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId m) const override {
    auto it = programmers.find(m.value());
    return it == programmers.end() ? nullptr : it->second;
  }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override { return shadow; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return vxlan.ptr(); }
  void handleLearningEvent(KeldaL2::MacEvent const& e) override {
    learned.push_back(e);
    handled.push_back(e);
    if (onHandle) onHandle(e);
  }
  void handleAgingEvent(KeldaL2::MacEvent const& e) override {
    aged.push_back(e);
    handled.push_back(e);
    if (onHandle) onHandle(e);
  }
  // The look-ahead: the addresses shown (0 for none).
  void macEventsAhead(Ozo::MacEntryKey const* next, Ozo::MacEntryKey const* afterNext) const override {
    ahead.emplace_back(next ? next->mac().toU64() : 0, afterNext ? afterNext->mac().toU64() : 0);
  }
  // The word before a drain: the events announced, beside how many had been handed on by then.
  void macEventsComing(std::uint64_t events) override { coming.emplace_back(events, learned.size()); }

  Qit::Ptr<KeldaL2::L2ModEventSm> batcher;
  bool direct = false;
  Qit::Ptr<ShadowDouble> shadow = new ShadowDouble;
  Qit::Ptr<VxlanDouble> vxlan;  // VXLAN not running unless a test sets it
  std::map<std::uint16_t, ProgrammerDouble*> programmers;
  std::vector<KeldaL2::MacEvent> queued, learned, aged, handled;
  std::vector<std::pair<Bridging::MacVlanPair, Bridging::EntryType>> removed;
  mutable std::vector<std::pair<std::uint64_t, std::uint64_t>> ahead;
  std::vector<std::pair<std::uint64_t, std::size_t>> coming;
  std::function<void(KeldaL2::MacEvent const&)> onHandle;
  std::function<void(KeldaL2::MacEvent const&)> onQueue;  // before the event is queued; may throw
};

}  // namespace fifotest
