#include "cmdring/KeldaL2HwTables.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2FapType.h"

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
  if constexpr (std::is_base_of_v<KeldaCentral::HwTableBaseSingleChip, Table>) {
    t.fapIdIs(KeldaCentral::HwTableBaseSingleChip::noFapId);
  }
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
// The fixed view of a new entry where the views trace nothing, for the entries the VLAN translation
// managers write most (withView).
template <class View, class Fn>
void withNewView(KeldaCentral::HwTableBase const& t, std::uint8_t* e, Fn&& fn) {
  withView<View>(fapType(), e, entryLen(t), false, 0, fn);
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

// ---- VLAN_XLATE ----------------------------------------------------------------------------------------

namespace {

// Key types of the two ingress forms.
constexpr U8 keyTypeOvid = 4;
constexpr U8 keyTypeIvid = 5;
constexpr U8 keyTypeVxlanDip = 18;

// The entry's bytes copied out, for reading an entry that may hold another form or none: a new view over
// the copy reads the fields without requiring (or touching) the image's marker bits.
struct EntryCopy {
  std::array<std::uint8_t, 64> bytes{};
  U16 len = 0;
  EntryCopy(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
    std::uint8_t const* e = t.entry(entryId);
    len = entryLen(t);
    QIT_ASSERT(len <= bytes.size());
    std::memcpy(bytes.data(), e, len);
  }
};

// The single-chip verify around a field check; a deletion's entry must be all zero.
template <class Table, class Param, class Check>
void verifySingle(Table const& t, Param const& param, int level, char const* op, Check check) {
  std::uint32_t const id = t.hwEntryId(param);
  QTRACE(hwTableTrace(), level, addr(&t) << op << " entryId " << id);
  t.verifyTable(id, param.entryId(), param.deletion());
  t.verifyShadowHdr(id, param.deletion());
  if (param.deletion()) {
    verifyCleared(t, id);
  } else {
    check(id);
  }
}

// An update of one entry form: written at the record's hardware entry id.
template <class Table, class Param>
int updateAt(Table& t, void (Table::*form)(std::uint32_t, Param const&), Param const& p) {
  (t.*form)(t.hwEntryId(p), p);
  return 0;
}

// The write of one entry form of a per-module table: the entry cleared, its fields set by `fill` unless
// the record is a deletion (`fill` is generic over the view: the fixed view where `View` has one, so it
// uses the view's accessors only), then the entry handed to the base with the form's command type.
template <class View, class Table, class Param, class Fill>
void formEntryIs(Table& t, std::uint32_t entryId, Param const& p, KeldaCentral::CmdsType type, Fill&& fill) {
  std::uint8_t* e = clearedEntry(t, entryId);
  if (!p.deletion()) {
    if constexpr (requires { typename View::template AtColumn<0>; }) {
      withNewView<View>(t, e, fill);
    } else {
      View v = newView<View>(t, e);
      fill(v);
    }
  }
  t.updateValidEntry(entryId, p.entryId(), type, p.deletion(), t.traceLvl());
}

// The identity part of a read-back of one entry form (traced at `level` as `op`): the entry id, the
// form, and a programmed entry that is not a deletion.
template <class Param, class Type>
Param readBack(void const* table, int level, char const* op, std::uint32_t entryId, Type type) {
  QTRACE(hwTableTrace(), level, addr(table) << op << " entryId " << entryId);
  Param p;
  p.entryIdIs(entryId);
  p.entryTypeIs(type);
  p.deletionIs(false);
  p.programHwIs(true);
  return p;
}

}  // namespace

VlanXlateHwTable::VlanXlateHwTable(Qit::String8 name) : VlanXlateShadowTable(std::move(name)) {
  setIdentity(*this, 58, 46, 128);
}

bool VlanXlateHwTable::bind(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                            std::uint32_t chipModel, bool ecc) {
  bool const present = ecc ? bindTable<VlanXlateEccEntry, VlanXlateEntry>(
                                 *this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d3, Absent::ignore)
                           : bindTable<VlanXlateEntry, VlanXlateEntry>(*this, dataBuf, hdrBufV, phyAddrV,
                                                                       chipModel, 0xa3b1c1d3, Absent::stop);
  tableCountersIs(cmdsTypeVxlanDip_);
  return present;
}

void VlanXlateHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                            std::uint32_t chipModel) {
  bind(dataBuf, hdrBufV, phyAddrV, chipModel, false);
}

void VlanXlateEccHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                               std::uint32_t chipModel) {
  bind(dataBuf, hdrBufV, phyAddrV, chipModel, true);
}

int VlanXlateHwTable::updateEntry(VlanXlateParam const& param) {
  return updateAt(*this, &VlanXlateHwTable::entryIs, param);
}

int VlanXlateHwTable::updateVxlanDipEntry(VlanXlateVxlanDipParam const& param) {
  return updateAt(*this, &VlanXlateHwTable::vxlanDipEntryIs, param);
}

void VlanXlateHwTable::entryIs(std::uint32_t entryId, VlanXlateParam const& p) {
  formEntryIs<VlanXlateEntry>(*this, entryId, p, cmdsType(), [&](auto& v) KELDA_VIEW_LAMBDA {
    if (p.lag()) {
      v.tIs(1);
      v.tgidIs(static_cast<U16>(p.tgid()));
      v.sourceTypeIs(1);
    } else if (p.vlanSvp()) {
      v.sourceFieldIs(p.sourceField());
      v.sourceTypeIs(0);
    } else {
      v.portNumIs(static_cast<U8>(p.port()));
      v.moduleIdIs(static_cast<U8>(p.moduleId()));
      v.sourceTypeIs(1);
    }
    v.mplsActionIs(p.svpValid() ? 1 : 0);
    v.disableVlanChecksIs(p.disableVlanChecks() ? 1 : 0);
    v.sourceVpIs(static_cast<U16>(p.svp()));
    if (p.ividType()) {
      v.ividIs(p.vlanId().value());
      v.keyTypeIs(keyTypeIvid);
    } else {
      v.ovidIs(p.vlanId().value());
      v.keyTypeIs(keyTypeOvid);
    }
    v.vlanActionValidIs(p.outVlanValid() || p.vlanActionValid() ? 1 : 0);
    v.newOvidIs(p.outVlanId());
    v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
  });
}

void VlanXlateHwTable::vxlanDipEntryIs(std::uint32_t entryId, VlanXlateVxlanDipParam const& p) {
  formEntryIs<VlanXlateVxlanDipEntry>(*this, entryId, p, cmdsTypeVxlanDip(), [&](auto& v) {
    v.dipIs(p.dip().hostOrder());
    v.keyTypeIs(keyTypeVxlanDip);
  });
}

VlanXlateEntryType VlanXlateHwTable::vlanXlateEntryType(std::uint32_t entryId) const {
  EntryCopy c(*this, entryId);
  VlanXlateEntry const v(fapType(), c.bytes.data(), c.len, false, 0);
  U8 const k = v.keyType();
  if (k == keyTypeOvid || k == keyTypeIvid) return vlanXlate;
  if (k == keyTypeVxlanDip) return vxlanDip;
  return vlanXlateInvalid;
}

void VlanXlateHwTable::verify(VlanXlateParam const& param) const {
  verifySingle(*this, param, 3, "verify", [&](std::uint32_t id) { verifyShadow(id, param); });
}

void VlanXlateHwTable::verifyVxlanDip(VlanXlateVxlanDipParam const& param) const {
  verifySingle(*this, param, 3, "verifyVxlanDip", [&](std::uint32_t id) { verifyVxlanDipShadow(id, param); });
}

void VlanXlateHwTable::verifyShadow(std::uint32_t entryId, VlanXlateParam const& param) const {
  VlanXlateEntry const e = existingView<VlanXlateEntry>(*this, entryId);
  bool const sourceField = !param.lag() && param.vlanSvp();
  KELDA_HW_CHECK(e.mplsAction() == param.svpValid());
  KELDA_HW_CHECK(e.sourceVp() == param.svp());
  if (param.ividType()) {
    KELDA_HW_CHECK(e.ivid() == param.vlanId().value());
  } else {
    KELDA_HW_CHECK(e.ovid() == param.vlanId().value());
  }
  if (sourceField) {
    KELDA_HW_CHECK(e.sourceField() == param.sourceField());
  } else {
    KELDA_HW_CHECK(e.t() == param.lag());
  }
  if (param.vlanActionValid() && !param.outVlanValid()) {
    KELDA_HW_CHECK(e.vlanActionValid() == 1);
  } else {
    KELDA_HW_CHECK(e.vlanActionValid() == param.outVlanValid());
  }
  KELDA_HW_CHECK(e.newOvid() == param.outVlanId());
  if (!sourceField) {
    if (param.lag()) {
      KELDA_HW_CHECK(e.tgid() == param.tgid());
    } else {
      KELDA_HW_CHECK(e.portNum() == param.port());
      KELDA_HW_CHECK(e.moduleId() == param.moduleId());
    }
  }
  if (param.ividType()) {
    KELDA_HW_CHECK(e.keyType() == 5);
  } else {
    KELDA_HW_CHECK(e.keyType() == 4);
  }
  KELDA_HW_CHECK(e.tagActionProfilePtr() == param.tagActionProfilePtr());
}

void VlanXlateHwTable::verifyVxlanDipShadow(std::uint32_t entryId,
                                            VlanXlateVxlanDipParam const& param) const {
  VlanXlateVxlanDipEntry const e = existingView<VlanXlateVxlanDipEntry>(*this, entryId);
  QIT_ASSERT_AT(e.dip() == param.dip().hostOrder(), "e.dip() == param.dip().value()", "KeldaL2HwTable");
  KELDA_HW_CHECK(e.keyType() == 0x12);
}

VlanXlateParam VlanXlateHwTable::getParam(std::uint32_t entryId) const {
  auto p = readBack<VlanXlateParam>(this, 3, "getParam", entryId, vlanXlate);
  EntryCopy c(*this, entryId);
  VlanXlateEntry const e(fapType(), c.bytes.data(), c.len, false, 0);
  p.lagIs(e.t() != 0);
  if (e.t() != 0) {
    p.tgidIs(e.tgid());
  } else {
    p.portIs(e.portNum());
    p.moduleIdIs(e.moduleId());
  }
  p.svpValidIs(e.mplsAction() != 0);
  p.disableVlanChecksIs(e.disableVlanChecks() != 0);
  p.svpIs(e.sourceVp());
  // An inner-VLAN key or a destination-IP entry has no VLAN id in `ovid`: the default stays.
  if (e.ovid() >= 1 && e.ovid() <= 4094) p.vlanIdIs(Bridging::VlanId(e.ovid()));
  p.outVlanValidIs(e.vlanActionValid() != 0);
  p.outVlanIdIs(e.newOvid());
  p.tagActionProfilePtrIs(e.tagActionProfilePtr());
  return p;
}

VlanXlateVxlanDipParam VlanXlateHwTable::getVxlanDipParam(std::uint32_t entryId) const {
  auto p = readBack<VlanXlateVxlanDipParam>(this, 3, "getVxlanDipParam", entryId, vxlanDip);
  p.moduleIdIs(0);
  VlanXlateVxlanDipEntry const e = existingView<VlanXlateVxlanDipEntry>(*this, entryId);
  p.dipIs(Nexo::IpAddr::fromHostOrder(e.dip()));
  return p;
}

// ---- EGR_VLAN_XLATE ------------------------------------------------------------------------------------

EgrVlanXlateHwTable::EgrVlanXlateHwTable(Qit::String8 name) : EgrVlanXlateShadowTable(std::move(name)) {
  setIdentity(*this, 59, 48, 129);
}

void EgrVlanXlateHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                               std::uint32_t chipModel) {
  bindTable<EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiEntry>(*this, dataBuf, hdrBufV, phyAddrV,
                                                                  chipModel, 0xa3b1c1d4, Absent::stop);
  tableCountersIs(KeldaCentral::CmdsType(49));
  tableCountersIs(KeldaCentral::CmdsType(51));
  tableCountersIs(cmdsTypeEgrVlanXlateDvpVfi_);
}

int EgrVlanXlateHwTable::updateEntry(EgrVlanXlateParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::entryIs, param);
}
int EgrVlanXlateHwTable::updateVxlanDvpEntry(EgrVlanXlateDvpParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::vxlanDvpEntryIs, param);
}
int EgrVlanXlateHwTable::updateVxlanVfiEntry(EgrVlanXlateVxlanVfiParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::vxlanVfiEntryIs, param);
}
int EgrVlanXlateHwTable::updateEgrVlanXlateDvpVfiEntry(EgrVlanXlateDvpVfiParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::egrVlanXlateDvpVfiEntryIs, param);
}

void EgrVlanXlateHwTable::entryIs(std::uint32_t entryId, EgrVlanXlateParam const& p) {
  formEntryIs<EgrVlanXlateEntry>(*this, entryId, p, cmdsType(), [&](auto& v) KELDA_VIEW_LAMBDA {
    v.ovidIs(p.vlanId().value());
    v.ividIs(p.innerVlanId().value());
    v.portGroupIdIs(static_cast<U8>(p.portGroupId()));
    v.newOvidIs(p.outVlanId());
    v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
    v.entryTypeIs(0);
  });
}

void EgrVlanXlateHwTable::vxlanDvpEntryIs(std::uint32_t entryId, EgrVlanXlateDvpParam const& p) {
  formEntryIs<EgrVlanXlateEntry>(*this, entryId, p, cmdsTypeVxlanDvp(), [&](auto& v) {
    v.dvpIs(static_cast<U16>(p.dvp()));
    v.ovidIs(p.vlanId().value());
    v.newOvidIs(p.outVlanId());
    v.newIvidIs(p.newIvid());
    v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
    v.entryTypeIs(1);
  });
}

void EgrVlanXlateHwTable::vxlanVfiEntryIs(std::uint32_t entryId, EgrVlanXlateVxlanVfiParam const& p) {
  formEntryIs<EgrVlanXlateVxlanVfiEntry>(*this, entryId, p, cmdsTypeVxlanVfi(), [&](auto& v) {
    v.vfiIs(static_cast<U16>(p.vfi()));
    v.vnIdIs(p.vni().value());
    v.sdTagActionIfPresentIs(3);
    v.entryTypeIs(8);
  });
}

void EgrVlanXlateHwTable::egrVlanXlateDvpVfiEntryIs(std::uint32_t entryId, EgrVlanXlateDvpVfiParam const& p) {
  QTRACE(hwTableTrace(), 4,
         addr(this) << "egrVlanXlateDvpVfiEntryIs"
                    << " param: " << p);
  formEntryIs<EgrVlanXlateDvpVfiEntry>(*this, entryId, p, cmdsTypeEgrVlanXlateDvpVfi(), [&](auto& v) {
    v.vfiIs(p.vfi());
    v.dvpIs(static_cast<U16>(p.dvp()));
    v.newOvidIs(p.outVlanId());
    v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
    v.entryTypeIs(12);
  });
}

void EgrVlanXlateHwTable::verify(EgrVlanXlateParam const& param) const {
  verifySingle(*this, param, 4, "verify", [&](std::uint32_t id) { verifyShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyVxlanDvp(EgrVlanXlateDvpParam const& param) const {
  verifySingle(*this, param, 4, "verifyVxlanDvp", [&](std::uint32_t id) { verifyVxlanDvpShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyVxlanVfi(EgrVlanXlateVxlanVfiParam const& param) const {
  verifySingle(*this, param, 4, "verifyVxlanVfi", [&](std::uint32_t id) { verifyVxlanVfiShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param) const {
  verifySingle(*this, param, 4, "verifyEgrVlanXlateDvpVfi",
               [&](std::uint32_t id) { verifyEgrVlanXlateDvpVfiShadow(id, param); });
}

void EgrVlanXlateHwTable::verifyShadow(std::uint32_t entryId, EgrVlanXlateParam const& param) const {
  EgrVlanXlateEntry const e = existingView<EgrVlanXlateEntry>(*this, entryId);
  KELDA_HW_CHECK(e.valid() == 1);
  QIT_ASSERT_AT(e.ovid() == param.vlanId().value(), "e.ovid() == param.vlanId()", "KeldaL2HwTable");
  QIT_ASSERT_AT(e.ivid() == param.innerVlanId().value(), "e.ivid() == param.innerVlanId()", "KeldaL2HwTable");
  KELDA_HW_CHECK(e.portGroupId() == param.portGroupId());
  KELDA_HW_CHECK(e.newOvid() == param.outVlanId());
  KELDA_HW_CHECK(e.tagActionProfilePtr() == param.tagActionProfilePtr());
  KELDA_HW_CHECK(e.entryType() == 0);
}

void EgrVlanXlateHwTable::verifyVxlanDvpShadow(std::uint32_t entryId,
                                               EgrVlanXlateDvpParam const& param) const {
  EgrVlanXlateEntry const e = existingView<EgrVlanXlateEntry>(*this, entryId);
  KELDA_HW_CHECK(e.valid() == 1);
  KELDA_HW_CHECK(e.dvp() == param.dvp());
  QIT_ASSERT_AT(e.ovid() == param.vlanId().value(), "e.ovid() == param.vlanId()", "KeldaL2HwTable");
  KELDA_HW_CHECK(e.newOvid() == param.outVlanId());
  KELDA_HW_CHECK(e.tagActionProfilePtr() == param.tagActionProfilePtr());
  KELDA_HW_CHECK(e.entryType() == 1);
}

void EgrVlanXlateHwTable::verifyVxlanVfiShadow(std::uint32_t entryId,
                                               EgrVlanXlateVxlanVfiParam const& param) const {
  EgrVlanXlateVxlanVfiEntry const e = existingView<EgrVlanXlateVxlanVfiEntry>(*this, entryId);
  KELDA_HW_CHECK(e.valid() == 1);
  KELDA_HW_CHECK(e.vfi() == param.vfi());
  KELDA_HW_CHECK(e.vnId() == param.vni().value());
  KELDA_HW_CHECK(e.sdTagActionIfPresent() == 0x3);
  KELDA_HW_CHECK(e.entryType() == 8);
}

void EgrVlanXlateHwTable::verifyEgrVlanXlateDvpVfiShadow(std::uint32_t entryId,
                                                         EgrVlanXlateDvpVfiParam const& param) const {
  EgrVlanXlateDvpVfiEntry const e = existingView<EgrVlanXlateDvpVfiEntry>(*this, entryId);
  KELDA_HW_CHECK(e.valid() == 1);
  KELDA_HW_CHECK(e.vfi() == param.vfi());
  KELDA_HW_CHECK(e.dvp() == param.dvp());
  KELDA_HW_CHECK(e.newOvid() == param.outVlanId());
  KELDA_HW_CHECK(e.tagActionProfilePtr() == param.tagActionProfilePtr());
  KELDA_HW_CHECK(e.entryType() == 12);
}

EgrVlanXlateParam EgrVlanXlateHwTable::getParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateParam>(this, 4, "getParam", entryId, egrVlanXlate);
  checkEntryId(entryId);
  return p;
}

EgrVlanXlateDvpParam EgrVlanXlateHwTable::getVxlanDvpParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateDvpParam>(this, 4, "getVxlanDvpParam", entryId, egrVlanXlateDvp);
  EgrVlanXlateEntry const e = existingView<EgrVlanXlateEntry>(*this, entryId);
  p.vlanIdIs(Bridging::VlanId(e.ovid()));
  p.dvpIs(e.dvp());
  p.outVlanIdIs(e.newOvid());
  p.tagActionProfilePtrIs(e.tagActionProfilePtr());
  return p;
}

EgrVlanXlateVxlanVfiParam EgrVlanXlateHwTable::getVxlanVfiParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateVxlanVfiParam>(this, 4, "getVxlanVfiParam", entryId, vxlanVfi);
  EgrVlanXlateVxlanVfiEntry const e = existingView<EgrVlanXlateVxlanVfiEntry>(*this, entryId);
  p.vfiIs(e.vfi());
  p.vniIs(Vxlan::Vni(e.vnId()));
  return p;
}

EgrVlanXlateDvpVfiParam EgrVlanXlateHwTable::getEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateDvpVfiParam>(this, 4, "getEgrVlanXlateDvpVfiParam", entryId, vlanXlateVfi);
  EgrVlanXlateDvpVfiEntry const e = existingView<EgrVlanXlateDvpVfiEntry>(*this, entryId);
  p.vfiIs(e.vfi());
  p.dvpIs(e.dvp());
  return p;
}

bool EgrVlanXlateHwTable::isEntryEgrVlanXlateVfi(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 2,
         addr(this) << "isEntryEgrVlanXlateVfi"
                    << " entryId " << entryId);
  EntryCopy c(*this, entryId);
  EgrVlanXlateDvpVfiEntry const v(fapType(), c.bytes.data(), c.len, false, 0);
  if (!v.isEntryTypeValid()) return false;
  return v.entryType() == 12;
}

Qit::Ptr<VlanXlateShadowTable> vlanXlateHwTableFactory(Qit::String8 const& name) {
  return new VlanXlateHwTable(name);
}
Qit::Ptr<VlanXlateShadowTable> vlanXlateEccHwTableFactory(Qit::String8 const& name) {
  return new VlanXlateEccHwTable(name);
}
Qit::Ptr<EgrVlanXlateShadowTable> egrVlanXlateHwTableFactory(Qit::String8 const& name) {
  return new EgrVlanXlateHwTable(name);
}

// ---- VLAN tag-action profiles --------------------------------------------------------------------------

IngVlanTagActionProfileHwTable::IngVlanTagActionProfileHwTable(Qit::String8 name)
    : IvtapShadowTable(std::move(name)) {
  setIdentity(*this, 60, 53, 131);
}

void IngVlanTagActionProfileHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV,
                                          std::uint32_t phyAddrV, std::uint32_t chipModel) {
  bindTable<IngVtapEntry, IngVtapEntry>(*this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d5,
                                        Absent::stop);
}

int IngVlanTagActionProfileHwTable::updateEntry(IvtapParam const& param) {
  entryIs(hwEntryId(param), param);
  return 0;
}

void IngVlanTagActionProfileHwTable::entryIs(std::uint32_t entryId, IvtapParam const& p) {
  std::uint8_t* e = clearedEntry(*this, entryId);
  if (!p.deletion()) {
    IngVtapEntry v = newView<IngVtapEntry>(*this, e);
    v.sotOtagActionIs(p.sotOtagAction());
    v.utOtagActionIs(p.utOtagAction());
    v.dtOtagActionIs(p.dtOtagAction());
    v.sotItagActionIs(p.sotItagAction());
    v.sotIpriActionIs(p.sotIpriAction());
    v.dtItagActionIs(p.dtItagAction());
    if (p.sotOtagAction() == 0) {
      v.utOpriActionIs(1);
      v.utOcfiActionIs(1);
      v.sotPotagActionIs(2);
      v.sitOtagActionIs(1);
      v.sitOpriActionIs(1);
      v.sitOcfiActionIs(1);
      v.dtPotagActionIs(2);
    }
  }
  std::uint64_t mask = attachedFapmask();
  updateValidEntry(entryId, p.entryId(), cmdsType(), p.deletion(), mask, traceLvl());
}

void IngVlanTagActionProfileHwTable::verify(IvtapParam const& param) const { verifyMulti(*this, param, 2); }

void IngVlanTagActionProfileHwTable::verifyShadow(std::uint32_t entryId, IvtapParam const& param) const {
  IngVtapEntry const e = existingView<IngVtapEntry>(*this, entryId);
  KELDA_HW_CHECK(e.utOtagAction() == param.utOtagAction());
  KELDA_HW_CHECK(e.sotOtagAction() == param.sotOtagAction());
  KELDA_HW_CHECK(e.dtOtagAction() == param.dtOtagAction());
  KELDA_HW_CHECK(e.sotItagAction() == param.sotItagAction());
  KELDA_HW_CHECK(e.sotIpriAction() == param.sotIpriAction());
}

IvtapParam IngVlanTagActionProfileHwTable::getParam(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 2,
         addr(this) << "getParam"
                    << " entryId " << entryId);
  IngVtapEntry const e = existingView<IngVtapEntry>(*this, entryId);
  IvtapParam p;
  p.entryIdIs(entryId);
  p.deletionIs(false);
  p.programHwIs(true);
  p.utOtagActionIs(e.utOtagAction());
  p.sotOtagActionIs(e.sotOtagAction());
  p.dtOtagActionIs(e.dtOtagAction());
  p.sotItagActionIs(e.sotItagAction());
  p.sotIpriActionIs(e.sotIpriAction());
  return p;
}

EgrVlanTagActionProfileHwTable::EgrVlanTagActionProfileHwTable(Qit::String8 name)
    : EvtapShadowTable(std::move(name)) {
  setIdentity(*this, 61, 54, 132);
}

void EgrVlanTagActionProfileHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV,
                                          std::uint32_t phyAddrV, std::uint32_t chipModel) {
  bindTable<EgrVtapEntry, EgrVtapEntry>(*this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d6,
                                        Absent::stop);
}

int EgrVlanTagActionProfileHwTable::updateEntry(EvtapParam const& param) {
  entryIs(hwEntryId(param), param);
  return 0;
}

void EgrVlanTagActionProfileHwTable::entryIs(std::uint32_t entryId, EvtapParam const& p) {
  std::uint8_t* e = clearedEntry(*this, entryId);
  if (!p.deletion()) {
    EgrVtapEntry v = newView<EgrVtapEntry>(*this, e);
    v.sotOtagActionIs(p.sotOtagAction());
    v.sotItagActionIs(p.sotItagAction());
    v.utOtagActionIs(p.utOtagAction());
    v.dtOtagActionIs(p.dtOtagAction());
  }
  std::uint64_t mask = attachedFapmask();
  updateValidEntry(entryId, p.entryId(), cmdsType(), p.deletion(), mask, traceLvl());
}

void EgrVlanTagActionProfileHwTable::verify(EvtapParam const& param) const { verifyMulti(*this, param, 2); }

void EgrVlanTagActionProfileHwTable::verifyShadow(std::uint32_t entryId, EvtapParam const& param) const {
  EgrVtapEntry const e = existingView<EgrVtapEntry>(*this, entryId);
  KELDA_HW_CHECK(e.utOtagAction() == param.utOtagAction());
  KELDA_HW_CHECK(e.sotOtagAction() == param.sotOtagAction());
  KELDA_HW_CHECK(e.dtOtagAction() == param.dtOtagAction());
}

EvtapParam EgrVlanTagActionProfileHwTable::getParam(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 2,
         addr(this) << "getParam"
                    << " entryId " << entryId);
  EgrVtapEntry const e = existingView<EgrVtapEntry>(*this, entryId);
  EvtapParam p;
  p.entryIdIs(entryId);
  p.deletionIs(false);
  p.programHwIs(true);
  p.utOtagActionIs(e.utOtagAction());
  p.sotOtagActionIs(e.sotOtagAction());
  p.dtOtagActionIs(e.dtOtagAction());
  return p;
}

Qit::Ptr<IvtapShadowTable> ingVlanTagActionProfileHwTableFactory(Qit::String8 const& name) {
  return new IngVlanTagActionProfileHwTable(name);
}
Qit::Ptr<EvtapShadowTable> egrVlanTagActionProfileHwTableFactory(Qit::String8 const& name) {
  return new EgrVlanTagActionProfileHwTable(name);
}

Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name) {
  return new SourceVpHwTable(name);
}
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name) { return new VfiHwTable(name); }
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name) { return new EgrVfiHwTable(name); }

}  // namespace KeldaL2

// ---- type records and list construction ----------------------------------------------------------------

namespace KeldaL2 {

Qit::Ptr<SourceVpHwTable> SourceVpHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SourceVpHwTable", 1);
  return new SourceVpHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<VfiHwTable> VfiHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VfiHwTable", 1);
  return new VfiHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<EgrVfiHwTable> EgrVfiHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "EgrVfiHwTable", 1);
  return new EgrVfiHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<VlanXlateHwTable> VlanXlateHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VlanXlateHwTable", 1);
  return new VlanXlateHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<VlanXlateEccHwTable> VlanXlateEccHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VlanXlateEccHwTable", 1);
  return new VlanXlateEccHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<EgrVlanXlateHwTable> EgrVlanXlateHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "EgrVlanXlateHwTable", 1);
  return new EgrVlanXlateHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<IngVlanTagActionProfileHwTable> IngVlanTagActionProfileHwTable::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "IngVlanTagActionProfileHwTable", 1);
  return new IngVlanTagActionProfileHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<EgrVlanTagActionProfileHwTable> EgrVlanTagActionProfileHwTable::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "EgrVlanTagActionProfileHwTable", 1);
  return new EgrVlanTagActionProfileHwTable(a.at<Qit::String8>(0, "name"));
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::SourceVpHwTable, "KeldaL2::SourceVpHwTable",
                      "KeldaCentral::HwTableBaseMultiChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VfiHwTable, "KeldaL2::VfiHwTable", "KeldaCentral::HwTableBaseMultiChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrVfiHwTable, "KeldaL2::EgrVfiHwTable", "KeldaCentral::HwTableBaseMultiChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateHwTable, "KeldaL2::VlanXlateHwTable",
                      "KeldaCentral::HwTableBaseSingleChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateEccHwTable, "KeldaL2::VlanXlateEccHwTable",
                      "KeldaL2::VlanXlateHwTable")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrVlanXlateHwTable, "KeldaL2::EgrVlanXlateHwTable",
                      "KeldaCentral::HwTableBaseSingleChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::IngVlanTagActionProfileHwTable, "KeldaL2::IngVlanTagActionProfileHwTable",
                      "KeldaCentral::HwTableBaseMultiChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrVlanTagActionProfileHwTable, "KeldaL2::EgrVlanTagActionProfileHwTable",
                      "KeldaCentral::HwTableBaseMultiChip")
