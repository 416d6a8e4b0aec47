#include "cmdring/KeldaL2HwTables.h"

#include <cstring>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "agent/KeldaL2FapType.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "cmdring/KeldaL2CmdRingCommon.h"

// A field check: the failure text is the comparison as written, reported by the shadows' component.
#define KELDA_HW_CHECK(cond) QIT_ASSERT_AT(cond, #cond, "KeldaL2HwTable")

namespace KeldaL2 {

Qit::TraceHandle& hwTableTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2HwTable");
  return handle;
}

namespace {

void const* addr(void const* p) { return p; }

enum class Absent { stop, ignore };

// Binds a table to its regions and to the chip model's geometry of `View` (address, access type and
// block from `AddrView`, entries and width from `View`).
template <class AddrView, class View, class Table>
bool bindTable(Table& t, std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
               std::uint32_t chipModel, std::uint32_t magic, Absent absent) {
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  U32 address = 0;
  U8 accType = 0, dstBlk = 0;
  bool const present = AddrView::getSchanAddress(chipType, 0, address, accType, dstBlk, 0, 0, 0);
  if (absent == Absent::stop) QIT_ASSERT_TEXT(present, "populated");
  t.tableHdrSizeBytesIs(16);
  t.bufIs(dataBuf);
  t.hdrBufIs(hdrBufV);
  t.phyAddrIs(phyAddrV);
  t.maxEntriesIs(View::entries(chipType, 0));
  t.magicIs(magic);
  t.transactionIdTableIs(t.tableId());
  if (present) {
    t.srcBlkIs(accType);
    t.dstBlkIs(dstBlk);
    t.baseAddrIs(address);
  }
  t.entrySzWordsIs(static_cast<std::uint16_t>(View::tableWidth(chipType, 0)));
  return present;
}

template <class Table>
void setIdentity(Table& t, std::uint32_t tableId, std::uint32_t cmdsType, std::uint32_t bulk) {
  t.tableIdIs(KeldaCentral::TableId(tableId));
  t.cmdsTypeIs(KeldaCentral::CmdsType(cmdsType));
  t.bulkCmdsTypeIs(KeldaCentral::CmdsType(bulk));
  t.traceLvlIs(1);
  t.cmdCountIs(1);
}

// The entry's bytes, cleared.
std::uint8_t* clearedEntry(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  std::uint8_t* e = t.entry(entryId);
  std::memset(e, 0, std::size_t(t.entrySzWords()) * 4);
  return e;
}

U16 entryLen(KeldaCentral::HwTableBase const& t) { return static_cast<U16>(t.entrySzWords() * 4); }

template <class View>
View newView(KeldaCentral::HwTableBase const& t, std::uint8_t* e) {
  return View(fapType(), e, entryLen(t), false, 0);
}
template <class View>
View existingView(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  return View(fapType(), t.entry(entryId), entryLen(t), true, 0);
}

// A deleted entry holds no bit at all (a view over it would refuse its missing markers).
void verifyCleared(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  std::uint8_t const* e = t.entry(entryId);
  bool zero = true;
  for (std::size_t i = 0; i < std::size_t(t.entrySzWords()) * 4; ++i) zero = zero && e[i] == 0;
  QIT_ASSERT_AT(zero, "deleted entry is all zero", "KeldaL2HwTable");
}

// The multi-chip verify around a table's field check; a deletion's entry must be all zero.
template <class Table, class Param>
void verifyMulti(Table const& t, Param const& param, int level) {
  std::uint32_t const id = t.hwEntryId(param);
  QTRACE(hwTableTrace(), level,
         addr(&t) << "verify"
                  << " entryId " << id);
  std::uint64_t mask = attachedFapmask();
  t.verifyTable(id, param.entryId(), param.deletion());
  t.verifyShadowHdr(id, param.deletion());
  if (param.deletion()) {
    verifyCleared(t, id);
  } else {
    t.verifyShadow(id, param);
  }
  std::uint64_t expected = 0;
  t.verifyPending(id, mask, expected, false);
}

}  // namespace

// ---- SOURCE_VP -----------------------------------------------------------------------------------------

SourceVpHwTable::SourceVpHwTable(Qit::String8 name) : SourceVpShadowTable(std::move(name)) {
  setIdentity(*this, 55, 43, 125);
}

void SourceVpHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                           std::uint32_t chipModel) {
  bindTable<SourceVpEntry, SourceVpEntry>(*this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d1,
                                          Absent::stop);
}

int SourceVpHwTable::updateEntry(SourceVpParam const& param) {
  entryIs(hwEntryId(param), param);
  return 0;
}

void SourceVpHwTable::entryIs(std::uint32_t entryId, SourceVpParam const& p) {
  std::uint8_t* e = clearedEntry(*this, entryId);
  if (!p.deletion()) {
    SourceVpEntry v = newView<SourceVpEntry>(*this, e);
    v.vfiIs(static_cast<U16>(p.vfi()));
    v.entryTypeIs(1);
    v.cmlFlagsNewIs(p.cmlFlagsNew());
    v.cmlFlagsMoveIs(p.cmlFlagsMove());
    v.tpidEnableIs(p.tpidEnable());
    v.disableVlanChecksIs(p.disableVlanChecks() ? 1 : 0);
    if (p.networkPort()) v.networkPortIs(1);
    v.classIdIs(p.classId());
    v.srcModidIs(p.srcModid());
    v.srcPortIs(p.srcPort());
    v.ipv4L3EnableIs(p.ipv4Enabled() ? 1 : 0);
    v.ipmcv4EnableIs(p.ipv4Enabled() ? 1 : 0);
    v.ipv6L3EnableIs(p.ipv6Enabled() ? 1 : 0);
    v.trustDscpV4Is(p.trustDscp() ? 1 : 0);
    v.trustDscpV6Is(p.trustDscp() ? 1 : 0);
    v.trustDscpPtrIs(static_cast<U8>(p.trustDscpProfile()));
    v.trustDot1PPtrIs(static_cast<U8>(p.trustCosProfile()));
    v.dot1PRemapPointerIs(static_cast<U8>(p.remapProfile()));
    v.flexCtrPoolNumberIs(p.flexCtrPoolId());
    v.flexCtrOffsetModeIs(p.flexCtrOffsetMode());
    v.flexCtrBaseCounterIdxIs(p.flexCtrBaseCounterIdx());
  }
  std::uint64_t mask = attachedFapmask();
  updateValidEntry(entryId, p.entryId(), cmdsType(), p.deletion(), mask, traceLvl());
}

void SourceVpHwTable::verify(SourceVpParam const& param) const { verifyMulti(*this, param, 2); }

void SourceVpHwTable::verifyShadow(std::uint32_t entryId, SourceVpParam const& param) const {
  SourceVpEntry const e = existingView<SourceVpEntry>(*this, entryId);
  KELDA_HW_CHECK(e.vfi() == param.vfi());
  KELDA_HW_CHECK(e.entryType() == 1);
  KELDA_HW_CHECK(e.cmlFlagsNew() == param.cmlFlagsNew());
  KELDA_HW_CHECK(e.cmlFlagsMove() == param.cmlFlagsMove());
  KELDA_HW_CHECK(e.tpidEnable() == param.tpidEnable());
  KELDA_HW_CHECK(e.classId() == param.classId());
  KELDA_HW_CHECK(e.srcModid() == param.srcModid());
  KELDA_HW_CHECK(e.srcPort() == param.srcPort());
  KELDA_HW_CHECK(e.sdTagMode() == 1);
  KELDA_HW_CHECK(e.ipv4L3Enable() == param.ipv4Enabled());
  KELDA_HW_CHECK(e.ipv6L3Enable() == param.ipv6Enabled());
  KELDA_HW_CHECK(e.disableVlanChecks() == param.disableVlanChecks());
  KELDA_HW_CHECK(e.networkPort() == param.networkPort());
  KELDA_HW_CHECK(e.flexCtrPoolNumber() == param.flexCtrPoolId());
  KELDA_HW_CHECK(e.flexCtrOffsetMode() == param.flexCtrOffsetMode());
  KELDA_HW_CHECK(e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx());
  KELDA_HW_CHECK(e.trustDscpV4() == param.trustDscp());
  KELDA_HW_CHECK(e.trustDscpPtr() == param.trustDscpProfile());
  KELDA_HW_CHECK(e.trustDot1PPtr() == param.trustCosProfile());
  KELDA_HW_CHECK(e.dot1PRemapPointer() == param.remapProfile());
}

SourceVpParam SourceVpHwTable::getParam(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 2,
         addr(this) << "getParam"
                    << " entryId " << entryId);
  SourceVpParam p;
  p.entryIdIs(entryId);
  p.deletionIs(false);
  p.programHwIs(true);
  p.remapProfileIs(0);
  SourceVpEntry const e = existingView<SourceVpEntry>(*this, entryId);
  p.vfiIs(e.vfi());
  p.cmlFlagsNewIs(e.cmlFlagsNew());
  p.cmlFlagsMoveIs(e.cmlFlagsMove());
  p.networkPortIs(e.networkPort() != 0);
  p.classIdIs(e.classId());
  p.tpidEnableIs(e.tpidEnable());
  p.disableVlanChecksIs(e.disableVlanChecks() != 0);
  p.srcModidIs(e.srcModid());
  p.srcPortIs(e.srcPort());
  p.ipv4EnabledIs(e.ipmcv4Enable() != 0);
  p.ipv6EnabledIs(e.ipv6L3Enable() != 0);
  p.trustDscpIs(e.trustDscpV4() != 0);
  p.trustDscpProfileIs(e.trustDscpPtr());
  p.trustCosProfileIs(e.trustDot1PPtr());
  p.flexCtrPoolIdIs(e.flexCtrPoolNumber());
  p.flexCtrOffsetModeIs(e.flexCtrOffsetMode());
  p.flexCtrBaseCounterIdxIs(e.flexCtrBaseCounterIdx());
  return p;
}

// ---- VFI -----------------------------------------------------------------------------------------------

VfiHwTable::VfiHwTable(Qit::String8 name) : VfiShadowTable(std::move(name)) {
  setIdentity(*this, 56, 44, 126);
}

void VfiHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                      std::uint32_t chipModel) {
  bindTable<VfiEntry, VfiEntry>(*this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d2, Absent::stop);
}

int VfiHwTable::updateEntry(VfiParam const& param) {
  entryIs(hwEntryId(param), param);
  return 0;
}

void VfiHwTable::entryIs(std::uint32_t entryId, VfiParam const& p) {
  std::uint8_t* e = clearedEntry(*this, entryId);
  if (!p.deletion()) {
    VfiEntry v = newView<VfiEntry>(*this, e);
    v.bcIndexIs(p.uucIndx());
    v.uucIndexIs(p.uucIndx());
    v.umcIndexIs(p.umcIndx());
    if (v.isStgValid()) {
      v.stgIs(p.stg());
      v.membershipProfilePtrIs(p.membershipProfilePtr());
      v.vfiProfilePtrIs(static_cast<U8>(p.vfiProfilePtr()));
    }
    if (v.isL3IifValid()) v.l3IifIs(static_cast<U16>(p.l3Iif()));
    v.protocolPktIndexIs(p.protocolPktIndex());
    if (v.isClassIdValid()) v.classIdIs(p.vfiClassId());
    if (v.isVfiClassIdValid()) v.vfiClassIdIs(p.vfiClassId());
    v.flexCtrPoolNumberIs(p.flexCtrPoolId());
    v.flexCtrOffsetModeIs(p.flexCtrOffsetMode());
    v.flexCtrBaseCounterIdxIs(p.flexCtrBaseCounterIdx());
  }
  std::uint64_t mask = attachedFapmask();
  updateValidEntry(entryId, p.entryId(), cmdsType(), p.deletion(), mask, traceLvl());
}

void VfiHwTable::verify(VfiParam const& param) const { verifyMulti(*this, param, 1); }

void VfiHwTable::verifyShadow(std::uint32_t entryId, VfiParam const& param) const {
  VfiEntry const e = existingView<VfiEntry>(*this, entryId);
  KELDA_HW_CHECK(e.bcIndex() == param.uucIndx());
  KELDA_HW_CHECK(e.uucIndex() == param.uucIndx());
  KELDA_HW_CHECK(e.umcIndex() == param.umcIndx());
  if (e.isL3IifValid()) KELDA_HW_CHECK(e.l3Iif() == param.l3Iif());
  KELDA_HW_CHECK(e.protocolPktIndex() == param.protocolPktIndex());
  if (e.isStgValid()) {
    KELDA_HW_CHECK(e.stg() == param.stg());
    KELDA_HW_CHECK(e.membershipProfilePtr() == param.membershipProfilePtr());
    KELDA_HW_CHECK(e.vfiProfilePtr() == param.vfiProfilePtr());
  }
  KELDA_HW_CHECK(!(e.isVfiClassIdValid() && e.isClassIdValid()));
  if (e.isClassIdValid()) KELDA_HW_CHECK(e.classId() == param.vfiClassId());
  if (e.isVfiClassIdValid()) KELDA_HW_CHECK(e.vfiClassId() == param.vfiClassId());
  KELDA_HW_CHECK(e.flexCtrPoolNumber() == param.flexCtrPoolId());
  KELDA_HW_CHECK(e.flexCtrOffsetMode() == param.flexCtrOffsetMode());
  KELDA_HW_CHECK(e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx());
}

VfiParam VfiHwTable::getParam(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 1,
         addr(this) << "getParam"
                    << " entryId " << entryId);
  VfiParam p;
  p.entryIdIs(entryId);
  p.deletionIs(false);
  p.programHwIs(true);
  VfiEntry const e = existingView<VfiEntry>(*this, entryId);
  p.uucIndxIs(e.uucIndex());
  p.umcIndxIs(e.umcIndex());
  p.protocolPktIndexIs(e.protocolPktIndex());
  if (e.isL3IifValid()) p.l3IifIs(e.l3Iif());
  if (e.isClassIdValid()) p.vfiClassIdIs(e.classId());
  if (e.isVfiClassIdValid()) p.vfiClassIdIs(e.vfiClassId());
  p.flexCtrPoolIdIs(e.flexCtrPoolNumber());
  p.flexCtrOffsetModeIs(e.flexCtrOffsetMode());
  p.flexCtrBaseCounterIdxIs(e.flexCtrBaseCounterIdx());
  return p;
}

// ---- EGR_VFI -------------------------------------------------------------------------------------------

EgrVfiHwTable::EgrVfiHwTable(Qit::String8 name) : EgrVfiShadowTable(std::move(name)) {
  setIdentity(*this, 57, 45, 127);
}

void EgrVfiHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                         std::uint32_t maxEntriesV) {
  // The view exists on every chip type; its absence is not tested.
  bindTable<EgrVfiEntry, EgrVfiEntry>(*this, dataBuf, hdrBufV, phyAddrV, maxEntriesV, 0xa3b1c1d7,
                                      Absent::ignore);
}

int EgrVfiHwTable::updateEntry(EgrVfiParam const& param) {
  entryIs(hwEntryId(param), param);
  return 0;
}

void EgrVfiHwTable::entryIs(std::uint32_t entryId, EgrVfiParam const& p) {
  std::uint8_t* e = clearedEntry(*this, entryId);
  if (!p.deletion()) {
    EgrVfiEntry v = newView<EgrVfiEntry>(*this, e);
    v.flexCtrPoolNumberIs(p.flexCtrPoolId());
    v.flexCtrOffsetModeIs(p.flexCtrOffsetMode());
    v.flexCtrBaseCounterIdxIs(p.flexCtrBaseCounterIdx());
    if (v.isStgValid()) v.stgIs(p.stg());
    if (v.isOvidValid()) v.ovidIs(static_cast<U16>(entryId));
    if (v.isEnEfilterValid()) v.enEfilterIs(1);
    if (v.isMembershipProfilePtrValid()) v.membershipProfilePtrIs(static_cast<U16>(entryId));
  }
  std::uint64_t mask = attachedFapmask();
  updateValidEntry(entryId, p.entryId(), cmdsType(), p.deletion(), mask, traceLvl());
}

void EgrVfiHwTable::verify(EgrVfiParam const& param) const { verifyMulti(*this, param, 1); }

void EgrVfiHwTable::verifyShadow(std::uint32_t entryId, EgrVfiParam const& param) const {
  EgrVfiEntry const e = existingView<EgrVfiEntry>(*this, entryId);
  KELDA_HW_CHECK(e.flexCtrPoolNumber() == param.flexCtrPoolId());
  KELDA_HW_CHECK(e.flexCtrOffsetMode() == param.flexCtrOffsetMode());
  KELDA_HW_CHECK(e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx());
  if (e.isStgValid()) KELDA_HW_CHECK(e.stg() == param.stg());
  if (e.isMembershipProfilePtrValid()) KELDA_HW_CHECK(e.membershipProfilePtr() == entryId);
  if (e.isOvidValid()) KELDA_HW_CHECK(e.ovid() == entryId);
  if (e.isEnEfilterValid()) KELDA_HW_CHECK(e.enEfilter() == 1);
}

EgrVfiParam EgrVfiHwTable::getParam(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 1,
         addr(this) << "getParam"
                    << " entryId " << entryId);
  EgrVfiParam p;
  p.entryIdIs(entryId);
  p.deletionIs(false);
  EgrVfiEntry const e = existingView<EgrVfiEntry>(*this, entryId);
  p.flexCtrPoolIdIs(e.flexCtrPoolNumber());
  p.flexCtrOffsetModeIs(e.flexCtrOffsetMode());
  p.flexCtrBaseCounterIdxIs(e.flexCtrBaseCounterIdx());
  p.stgIs(e.isStgValid() ? e.stg() : 0);
  return p;
}

Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name) {
  return new SourceVpHwTable(name);
}
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name) { return new VfiHwTable(name); }
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name) { return new EgrVfiHwTable(name); }

}  // namespace KeldaL2
