#include "chip/KeldaL2MemRegParams.h"

#include <cstdio>
#include <ostream>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2ViewGeometry.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& traceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MemRegParams");
  return handle;
}

char const* const kNames[] = {"l2Entry",
                              "l2Mc",
                              "l2Bulk",
                              "l2BulkMatchData",
                              "l2BulkMatchMask",
                              "l2BulkReplaceData",
                              "l2BulkReplaceMask",
                              "l2BulkControlReg",
                              "l2FifoEnableReg",
                              "l2HwAgingReg",
                              "l2EntryDwide",
                              "l2EgressMask",
                              "l2HitSaOnly",
                              "l2HitSaOnlyX",
                              "l2HitSaOnlyY",
                              "l2EntryEccOnly",
                              "vlanXlateControl0",
                              "egrVlanXlateCtrl",
                              "l2MemRegMax"};
static_assert(sizeof kNames / sizeof kNames[0] == l2MemRegMax + 1);

// The view geometry behind each catalogued id.
Geometry const* const kGeometry[l2MemRegMax] = {
    &geometry::l2Entry,
    &geometry::l2Mc,
    &geometry::l2Bulk,
    &geometry::l2BulkMatchData,
    &geometry::l2BulkMatchMask,
    &geometry::l2BulkReplaceData,
    &geometry::l2BulkReplaceMask,
    &geometry::l2BulkControlReg,
    &geometry::l2ModFifoEnableReg,
    &geometry::l2HwAgingReg,
    &geometry::l2Entry,
    &geometry::egressMask,
    &geometry::l2HitSaOnly,
    &geometry::l2HitSaOnlyX,
    &geometry::l2HitSaOnlyY,
    &geometry::l2EntryEcc,
    &geometry::vlanXlateDbgCtrl0,
    &geometry::egrVlanXlateCtrl,
};

bool isBulkImage(L2MemRegId id) {
  return id == l2BulkMatchData || id == l2BulkMatchMask || id == l2BulkReplaceData || id == l2BulkReplaceMask;
}

[[noreturn]] void rangeError() { throw Qit::RangeException("L2MemRegId"); }

}  // namespace

// ---- L2MemRegId -------------------------------------------------------------------------------------------

std::string stringValue(L2MemRegId id) {
  U32 const n = static_cast<U32>(id);
  if (n <= l2MemRegMax) return kNames[n];
  char text[32];
  std::snprintf(text, sizeof text, "L2MemRegId(%d)", static_cast<int>(n));
  return text;
}

std::ostream& operator<<(std::ostream& os, L2MemRegId const& id) { return os << stringValue(id); }

std::string valueToStrep(L2MemRegId const& id) { return "'" + stringValue(id) + "'"; }

L2MemRegId L2MemRegIdInstance(U32 number) {
  if (number > l2MemRegMax) rangeError();
  return static_cast<L2MemRegId>(number);
}

L2MemRegId L2MemRegIdInstance(std::string const& name) {
  for (U32 n = 0; n <= l2MemRegMax; ++n) {
    if (name == kNames[n]) return static_cast<L2MemRegId>(n);
  }
  rangeError();
}

std::string::const_iterator sequenceToValue(std::string::const_iterator it, std::string::const_iterator end,
                                            L2MemRegId* out) {
  while (it != end && (*it == ' ' || *it == '\t')) ++it;
  if (it == end || (*it != '\'' && *it != '"')) rangeError();
  char const quote = *it++;
  std::string token;
  while (it != end && *it != quote) token += *it++;
  if (it == end) rangeError();
  *out = L2MemRegIdInstance(token);
  return ++it;
}

L2MemRegId l2MemRegIdOfStrep(std::string const& text) {
  L2MemRegId id = l2Entry;
  auto const after = sequenceToValue(text.begin(), text.end(), &id);
  if (after != text.end()) {
    char message[64];
    std::snprintf(message, sizeof message, "junk at column %lld deserializing ",
                  static_cast<long long>(after - text.begin()));
    throw Qit::RangeException(message + text);
  }
  return id;
}

// ---- L2AsicUtil -------------------------------------------------------------------------------------------

L2AsicUtil::L2AsicUtil(U32 chipType) : chipType_(chipType) { handleInitialized(); }

L2AsicUtil::~L2AsicUtil() = default;

void L2AsicUtil::handleInitialized() {
  QTRACE(traceHandle(), 8, "handleInitialized");
  if (!initialized_) initializedIs(true);
}

void L2AsicUtil::initializedIs(bool initialized) { initialized_ = initialized; }

L2MemRegParam::PtrConst L2AsicUtil::asicInfo(L2MemRegId memRegId) const {
  U32 const n = static_cast<U32>(memRegId);
  return n < l2MemRegMax ? asicInfo_[n] : nullptr;
}

void L2AsicUtil::asicInfoIs(L2MemRegId memRegId, L2MemRegParam::Ptr const& record) {
  U32 const n = static_cast<U32>(memRegId);
  if (n < l2MemRegMax) asicInfo_[n] = record;
}

L2MemRegParam::Ptr L2AsicUtil::asicInfoDel(L2MemRegId memRegId) {
  U32 const n = static_cast<U32>(memRegId);
  if (n >= l2MemRegMax) return nullptr;
  L2MemRegParam::Ptr removed = std::move(asicInfo_[n]);
  asicInfo_[n] = nullptr;
  return removed;
}

void L2AsicUtil::asicInfoNotify(L2MemRegId) {}

void L2AsicUtil::asicInfoDelAll() {
  for (auto& record : asicInfo_) record = nullptr;
}

std::size_t L2AsicUtil::asicInfoCount() const {
  std::size_t n = 0;
  for (auto const& record : asicInfo_) n += record ? 1 : 0;
  return n;
}

void L2AsicUtil::getAllAsicInfo() {
  QTRACE(traceHandle(), 8, "getAllAsicInfo");
  for (U32 n = 0; n < l2MemRegMax; ++n) {
    L2MemRegId const id = static_cast<L2MemRegId>(n);
    L2MemRegParam::Ptr const record = new L2MemRegParam();
    if (populateMemRegParam(id, record, 0, 0)) asicInfoIs(id, record);
  }
}

U8 L2AsicUtil::chipVariant(L2MemRegId) const { return 0; }

bool L2AsicUtil::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                     U32 tableEntry) {
  U8 const variant = chipVariant(memRegId);
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId: " << memRegId << " ChipType: " << chipType_);
  U32 address = 0;
  U8 accType = 0;
  U8 dstBlk = 0;
  U32 const n = static_cast<U32>(memRegId);
  if (n >= l2MemRegMax) QIT_ASSERT(0 && "Unknown memRegId");
  Geometry const& g = *kGeometry[n];
  U16 words = 16;
  U32 entries = 0;
  bool const found =
      geometrySchanAddress(g, chipType_, variant, address, accType, dstBlk, identifier, tableEntry, 0);
  if (found) {
    words = g.isRegister ? 1 : geometryWidth(g, chipType_, variant);
    entries = g.isRegister ? 1 : geometryEntries(g, chipType_, variant);
  }
  record->versionIs(0);
  record->accTypeIs(accType);
  record->dstBlkIs(dstBlk);
  record->startAddrIs(address);
  record->entryWordsIs(words);
  record->maxEntriesIs(entries);
  return found;
}

L2AsicUtil::Ptr TitanChip::TitanChipIs(U32 chipType) { return new TitanChip(chipType); }

bool TitanChip::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                    U32 tableEntry) {
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId:" << memRegId << " ChipType:" << chipType());
  // The L2 entry view has a double-wide layout here, but these chips catalogue single-wide entries only.
  if (memRegId == l2EntryDwide) return false;
  bool const found = L2AsicUtil::populateMemRegParam(memRegId, record, identifier, tableEntry);
  if (memRegId == l2Entry) record->versionIs(1);
  return found;
}

L2AsicUtil::Ptr TorrentChip::TorrentChipIs(U32 chipType) { return new TorrentChip(chipType); }

bool TorrentChip::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                      U32 tableEntry) {
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId:" << memRegId << " ChipType:" << chipType());
  if (memRegId == l2EntryDwide) return false;
  bool const found = L2AsicUtil::populateMemRegParam(memRegId, record, identifier, tableEntry);
  if (memRegId == l2Entry) {
    record->versionIs(1);
    return found;
  }
  // The four bulk images are entries 0 to 3 of the L2 bulk memory on these chips.
  if (isBulkImage(memRegId))
    return L2AsicUtil::populateMemRegParam(l2Bulk, record, 0, memRegId - l2BulkMatchData);
  return found;
}

bool ZurovIradUraz::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                        U32 tableEntry) {
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId:" << memRegId << " ChipType:" << chipType());
  bool const found = L2AsicUtil::populateMemRegParam(memRegId, record, identifier, tableEntry);
  if (memRegId == l2Entry) {
    record->versionIs(2);
    return found;
  }
  if (memRegId == l2EntryDwide) {
    record->versionIs(3);
    return found;
  }
  if (isBulkImage(memRegId))
    return L2AsicUtil::populateMemRegParam(l2Bulk, record, 0, memRegId - l2BulkMatchData);
  return found;
}

U8 ZurovIradUraz::chipVariant(L2MemRegId memRegId) const {
  QTRACE(traceHandle(), 8,
         "chipVariant"
             << " MemRegId: " << memRegId);
  if (memRegId == l2Entry) return 2;
  if (memRegId == l2EntryDwide) return 3;
  return 0;
}

// ---- L2MemRegInfo -----------------------------------------------------------------------------------------

L2MemRegInfo::L2MemRegInfo() { handleInitialized(); }

void L2MemRegInfo::handleInitialized() {
  QTRACE(traceHandle(), 8, "handleInitialized");
  asicUtilIs(0, TitanChip::TitanChipIs(0));
  asicUtilIs(4, TitanChip::TitanChipIs(4));
  asicUtilIs(3, new ZurovIradUraz(3));
  asicUtilIs(1, TorrentChip::TorrentChipIs(1));
  asicUtilIs(2, TorrentChip::TorrentChipIs(2));
  // The fill runs on fully built utils, so that each family's own fill and variant are the ones used.
  for (auto& [chipType, util] : asicUtil_) util->getAllAsicInfo();
  initializedIs(true);
}

L2AsicUtil::Ptr L2MemRegInfo::asicUtil(U32 chipType) const {
  auto const it = asicUtil_.find(chipType);
  return it == asicUtil_.end() ? nullptr : it->second;
}

void L2MemRegInfo::asicUtilIs(U32 chipType, L2AsicUtil::Ptr const& util) {
  if (!util) {
    asicUtil_.erase(chipType);
    return;
  }
  asicUtil_[chipType] = util;
}

L2AsicUtil::Ptr L2MemRegInfo::asicUtilDel(U32 chipType) {
  auto const it = asicUtil_.find(chipType);
  if (it == asicUtil_.end()) return nullptr;
  L2AsicUtil::Ptr removed = it->second;
  asicUtil_.erase(it);
  return removed;
}

L2MemRegInfo::Ptr L2MemRegInfo::getInstance() {
  // Built once, under the runtime's one-time initialisation, and destroyed at process exit.
  static Ptr const instance = new L2MemRegInfo();
  return instance;
}

L2AsicUtil::Ptr L2MemRegInfo::l2AsicUtil(U32 chipModel) {
  QTRACE(traceHandle(), 8,
         "l2AsicUtil"
             << " chipModel: " << chipModel);
  Ptr const info = getInstance();
  return info->asicUtil(KeldaCentral::getChipType(chipModel));
}

namespace {

// The records of one chip model, as memRegRecord hands them out.
struct ModelRecords {
  bool resolved = false;
  std::array<L2MemRegParam const*, l2MemRegMax> record{};
};
// Chip model numbers below this have their records kept; a larger one (none is supported today) is
// looked up each time.
constexpr U32 kKeptModels = 64;
std::array<ModelRecords, kKeptModels> keptModels;

[[gnu::noinline]] ModelRecords const& resolveModel(U32 chipModel) {
  ModelRecords& m = keptModels[chipModel];
  L2AsicUtil::Ptr const asicUtil = L2MemRegInfo::l2AsicUtil(chipModel);
  QIT_ASSERT_TEXT(asicUtil != nullptr, "__null != asicUtil && \"Unknown Asic Util\"");
  for (U32 n = 0; n < l2MemRegMax; ++n) m.record[n] = asicUtil->asicInfo(static_cast<L2MemRegId>(n)).ptr();
  m.resolved = true;
  return m;
}

}  // namespace

L2MemRegParam const* L2MemRegInfo::memRegRecord(U32 chipModel, L2MemRegId memRegId) {
  if (chipModel >= kKeptModels || static_cast<U32>(memRegId) >= l2MemRegMax)
    return memRegParam(chipModel, memRegId).ptr();
  ModelRecords const& kept = keptModels[chipModel];
  ModelRecords const& m = kept.resolved ? kept : resolveModel(chipModel);
  return m.record[memRegId];
}

L2MemRegParam::PtrConst L2MemRegInfo::memRegParam(U32 chipModel, L2MemRegId memRegId) {
  QTRACE(traceHandle(), 8,
         "memRegParam"
             << " chipModel: " << chipModel << " MemRegId: " << memRegId);
  L2AsicUtil::Ptr const asicUtil = l2AsicUtil(chipModel);
  QIT_ASSERT_TEXT(asicUtil != nullptr, "__null != asicUtil && \"Unknown Asic Util\"");
  return asicUtil->asicInfo(memRegId);
}

}  // namespace KeldaL2
