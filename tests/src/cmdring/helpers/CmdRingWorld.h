// A small world for the command-ring table programming: doubles of the hardware table shadows (the
// tables the command ring writes and downloads), simulated chips, and a manager over them.
//
// The doubles bind themselves to their regions as the real tables do (geometry, addresses and magic from
// the entry views) and write a record as two recognisable words (0xa5 and the entry id, then the record's
// hash), so that a test can tell which record an entry holds and a verify catches a different one.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Hash.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"

namespace CmdRingTest {

// The two words a double writes for a record.
template <class Param>
std::uint32_t recordWord(Param const& p) {
  return static_cast<std::uint32_t>(Qit::Hasher()(p) & 0xffffffffu) | 1u;
}

template <class Base, class View>
void bindTable(Base& t, std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel,
               std::uint32_t magic) {
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  U32 addr = 0;
  U8 accType = 0, dstBlk = 0;
  QIT_ASSERT_TEXT(View::getSchanAddress(chipType, 0, addr, accType, dstBlk, 0, 0, 0), "populated");
  t.tableHdrSizeBytesIs(16);
  t.bufIs(buf);
  t.hdrBufIs(hdrBuf);
  t.phyAddrIs(phys);
  t.maxEntriesIs(View::entries(chipType, 0));
  t.magicIs(magic);
  t.srcBlkIs(accType);
  t.dstBlkIs(dstBlk);
  t.baseAddrIs(addr);
  t.entrySzWordsIs(View::tableWidth(chipType, 0));
}

template <class Table, class Param>
void writeRecord(Table& t, std::uint32_t entryId, Param const& p, bool deletion) {
  std::uint8_t* e = t.entry(entryId);
  std::memset(e, 0, t.entrySzWords() * 4);
  if (deletion) return;
  std::uint32_t const w[2] = {0xa5000000u | entryId, recordWord(p)};
  std::memcpy(e, w, 8);
}

template <class Table, class Param>
void checkRecord(Table const& t, std::uint32_t entryId, Param const& p) {
  std::uint32_t w[2];
  std::memcpy(w, t.entry(entryId), 8);
  QIT_ASSERT_TEXT(w[1] == recordWord(p), "e.record() == param");
}

template <class Param, class View, std::uint32_t tableId, std::uint32_t cmdsType, std::uint32_t bulk,
          std::uint32_t magic>
class MultiDouble : public KeldaL2::MultiChipShadowTable<Param> {
 public:
  explicit MultiDouble(Qit::String8 name) : KeldaL2::MultiChipShadowTable<Param>(std::move(name)) {
    this->tableIdIs(KeldaCentral::TableId(tableId));
    this->cmdsTypeIs(KeldaCentral::CmdsType(cmdsType));
    this->bulkCmdsTypeIs(KeldaCentral::CmdsType(bulk));
    this->traceLvlIs(1);
    this->cmdCountIs(1);
  }
  void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) override {
    bindTable<MultiDouble, View>(*this, buf, hdrBuf, phys, chipModel, magic);
  }
  int updateEntry(Param const& p) override {
    writeRecord(*this, p.entryId(), p, p.deletion());
    return this->updateValidEntry(p.entryId(), p.entryId(), this->cmdsType(), p.deletion(),
                                  KeldaL2::attachedFapmask(), this->traceLvl());
  }
  void verify(Param const& p) const override {
    this->verifyTable(p.entryId(), p.entryId(), p.deletion());
    this->verifyShadowHdr(p.entryId(), p.deletion());
    checkRecord(*this, p.entryId(), p);
    this->verifyPending(p.entryId(), KeldaL2::attachedFapmask(), 0, false);
  }
  static Qit::Ptr<KeldaL2::MultiChipShadowTable<Param>> make(Qit::String8 const& name) {
    return new MultiDouble(name);
  }
};

using IvtapDouble = MultiDouble<KeldaL2::IvtapParam, KeldaL2::IngVtapEntry, 60, 53, 131, 0xa3b1c1d5>;
using EvtapDouble = MultiDouble<KeldaL2::EvtapParam, KeldaL2::EgrVtapEntry, 61, 54, 132, 0xa3b1c1d6>;

class VlanXlateDouble : public KeldaL2::VlanXlateShadowTable {
 public:
  explicit VlanXlateDouble(Qit::String8 name, bool ecc = false)
      : VlanXlateShadowTable(std::move(name)), ecc_(ecc) {
    tableIdIs(KeldaCentral::tableIdVlanXlate);
    cmdsTypeIs(KeldaCentral::cmdsTypeVlanXlate);
    bulkCmdsTypeIs(KeldaCentral::cmdsTypeVlanXlateBulk);
    traceLvlIs(1);
    cmdCountIs(1);
  }
  void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) override {
    if (ecc_) {
      bindTable<VlanXlateDouble, KeldaL2::VlanXlateEccEntry>(*this, buf, hdrBuf, phys, chipModel, 0xa3b1c1d3);
      ChipType_ const t = KeldaCentral::getChipType(chipModel);
      maxEntriesIs(KeldaL2::VlanXlateEntry::entries(t, 0));
      entrySzWordsIs(KeldaL2::VlanXlateEntry::tableWidth(t, 0));
    } else {
      bindTable<VlanXlateDouble, KeldaL2::VlanXlateEntry>(*this, buf, hdrBuf, phys, chipModel, 0xa3b1c1d3);
    }
    fapIdIs(noFapId);
  }
  int updateEntry(KeldaL2::VlanXlateParam const& p) override { return write(p, cmdsType()); }
  int updateVxlanDipEntry(KeldaL2::VlanXlateVxlanDipParam const& p) override {
    return write(p, cmdsTypeVxlanDip());
  }
  void verify(KeldaL2::VlanXlateParam const& p) const override { check(p); }
  void verifyVxlanDip(KeldaL2::VlanXlateVxlanDipParam const& p) const override { check(p); }
  KeldaCentral::CmdsType cmdsTypeVxlanDip() const override { return KeldaCentral::cmdsTypeVlanXlateVxlanDip; }
  static Qit::Ptr<KeldaL2::VlanXlateShadowTable> make(Qit::String8 const& name) {
    return new VlanXlateDouble(name);
  }
  static Qit::Ptr<KeldaL2::VlanXlateShadowTable> makeEcc(Qit::String8 const& name) {
    return new VlanXlateDouble(name, true);
  }

 private:
  template <class P>
  int write(P const& p, KeldaCentral::CmdsType t) {
    writeRecord(*this, p.entryId(), p, p.deletion());
    return updateValidEntry(p.entryId(), p.entryId(), t, p.deletion(), traceLvl());
  }
  template <class P>
  void check(P const& p) const {
    verifyTable(p.entryId(), p.entryId(), p.deletion());
    verifyShadowHdr(p.entryId(), p.deletion());
    checkRecord(*this, p.entryId(), p);
  }
  bool ecc_;
};

class EgrVlanXlateDouble : public KeldaL2::EgrVlanXlateShadowTable {
 public:
  explicit EgrVlanXlateDouble(Qit::String8 name) : EgrVlanXlateShadowTable(std::move(name)) {
    tableIdIs(KeldaCentral::tableIdEgrVlanXlate);
    cmdsTypeIs(KeldaCentral::cmdsTypeEgrVlanXlate);
    bulkCmdsTypeIs(KeldaCentral::cmdsTypeEgrVlanXlateBulk);
    traceLvlIs(1);
    cmdCountIs(1);
  }
  void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) override {
    bindTable<EgrVlanXlateDouble, KeldaL2::EgrVlanXlateVxlanVfiEntry>(*this, buf, hdrBuf, phys, chipModel,
                                                                      0xa3b1c1d4);
    fapIdIs(noFapId);
  }
  int updateEntry(KeldaL2::EgrVlanXlateParam const& p) override { return write(p, cmdsType()); }
  int updateVxlanDvpEntry(KeldaL2::EgrVlanXlateDvpParam const& p) override {
    return write(p, cmdsTypeVxlanDvp());
  }
  int updateVxlanVfiEntry(KeldaL2::EgrVlanXlateVxlanVfiParam const& p) override {
    return write(p, cmdsTypeVxlanVfi());
  }
  int updateEgrVlanXlateDvpVfiEntry(KeldaL2::EgrVlanXlateDvpVfiParam const& p) override {
    return write(p, cmdsTypeEgrVlanXlateDvpVfi());
  }
  void verify(KeldaL2::EgrVlanXlateParam const& p) const override { check(p); }
  void verifyVxlanDvp(KeldaL2::EgrVlanXlateDvpParam const& p) const override { check(p); }
  void verifyVxlanVfi(KeldaL2::EgrVlanXlateVxlanVfiParam const& p) const override { check(p); }
  void verifyEgrVlanXlateDvpVfi(KeldaL2::EgrVlanXlateDvpVfiParam const& p) const override { check(p); }
  KeldaCentral::CmdsType cmdsTypeVxlanDvp() const override {
    return KeldaCentral::cmdsTypeEgrVlanXlateVxlanDvp;
  }
  KeldaCentral::CmdsType cmdsTypeVxlanVfi() const override {
    return KeldaCentral::cmdsTypeEgrVlanXlateVxlanVfi;
  }
  KeldaCentral::CmdsType cmdsTypeEgrVlanXlateDvpVfi() const override {
    return KeldaCentral::cmdsTypeEgrVlanXlateDvpVfi;
  }
  static Qit::Ptr<KeldaL2::EgrVlanXlateShadowTable> make(Qit::String8 const& name) {
    return new EgrVlanXlateDouble(name);
  }

 private:
  template <class P>
  int write(P const& p, KeldaCentral::CmdsType t) {
    writeRecord(*this, p.entryId(), p, p.deletion());
    return updateValidEntry(p.entryId(), p.entryId(), t, p.deletion(), traceLvl());
  }
  template <class P>
  void check(P const& p) const {
    verifyTable(p.entryId(), p.entryId(), p.deletion());
    verifyShadowHdr(p.entryId(), p.deletion());
    checkRecord(*this, p.entryId(), p);
  }
};

inline void installDoubles() {
  KeldaL2::CmdRingShadowTableFactories f;
  f.sourceVp = &KeldaL2::sourceVpHwTableFactory;
  f.vfi = &KeldaL2::vfiHwTableFactory;
  f.egrVfi = &KeldaL2::egrVfiHwTableFactory;
  f.vlanXlate = &VlanXlateDouble::make;
  f.vlanXlateEcc = &VlanXlateDouble::makeEcc;
  f.egrVlanXlate = &EgrVlanXlateDouble::make;
  f.ivtap = &IvtapDouble::make;
  f.evtap = &EvtapDouble::make;
  KeldaL2::cmdRingShadowTableFactoriesIs(f);
}

// A manager over simulated chips of one model: `chip(m)` makes module m's chip (its coprocessor is
// attached while the chip exists), `insert(m, offset)` hands the module to the manager.
class World {
 public:
  World(std::uint32_t chipModel, std::uint16_t moduleMax, std::uint32_t hver = 1)
      : clock_(100.0), model_(chipModel), hver_(hver) {
    installDoubles();
    KeldaL2::attachedFapmaskIs(0);
    mgr = KeldaL2::l2CmdRingManagerFactory(chipInfo(), moduleMax, 0, hver);
    KeldaL2::cmdRingManager = mgr;
  }
  ~World() {
    for (auto const& [m, c] : chips_) {
      if (mgr->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(m))) remove(m);
    }
    KeldaL2::cmdRingManager = nullptr;
    mgr = nullptr;
    chips_.clear();
    KeldaL2::attachedFapmaskIs(0);
  }

  KeldaCentral::ChipInfo chipInfo() const { return KeldaCentral::ChipInfo(model_, "chip"); }
  ChipSim::Chip& chip(std::uint32_t m) {
    auto& c = chips_[m];
    if (!c) c = std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, model_, hver_));
    return *c;
  }
  KeldaCentral::ModuleInfo module(std::uint32_t m) const {
    return KeldaCentral::ModuleInfo(KeldaCentral::ModId(m), chipInfo(), 1, m + 1);
  }
  SchanAccel::Coprocessor cop(std::uint32_t m) const {
    return SchanAccel::Coprocessor("cop", 100 + m, SchanAccel::Fapmask(std::uint64_t(1) << m));
  }
  void insert(std::uint32_t m, std::uint16_t offset) { mgr->handleModule(module(m), cop(m), true, offset); }
  void remove(std::uint32_t m) { mgr->handleModule(module(m), cop(m), false, 0); }
  void run() { Qit::activityManager()->runUntilIdle(); }
  KeldaL2::SchanAccelSm& accel() { return *mgr->schanAccelSm(); }
  std::uint64_t queuedCmds() { return accel().cmdRingConfig()->totalCmds(); }
  std::uint64_t batches() { return accel().cmdRingStatus()->totalBatches(); }

  // The words of a shadow entry.
  static std::vector<std::uint32_t> shadowEntry(KeldaCentral::HwTableBase const& t, std::uint32_t i) {
    std::vector<std::uint32_t> w(t.entrySzWords());
    std::memcpy(w.data(), t.entry(i), w.size() * 4);
    return w;
  }

  Qit::Ptr<KeldaL2::L2CmdRingManager> mgr;

 private:
  Qit::ManualClockScope clock_;
  std::uint32_t model_;
  std::uint32_t hver_;
  std::map<std::uint32_t, std::unique_ptr<ChipSim::Chip>> chips_;
};

}  // namespace CmdRingTest
