/*
 * Turns view geometry into one record per memory id and chip type, and answers lookups from those
 * records. The catalogue creates a util per chip type; each util walks the ids and stores what its
 * virtual fill reports as present. A lookup goes from chip model to chip type, util and slot, with
 * a per-model array of raw pointers as a shortcut in front. Those pointers own nothing and rely on
 * the utils keeping their records. The by-name part at the end reaches the same objects through
 * numbered members, so name lists and case numbers must stay in step.
 */
#include "chip/KeldaL2MemRegParams.h"

#include <cstdio>
#include <ostream>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2ViewGeometry.h"
#include "common/KeldaL2TypeName.h"

namespace KeldaL2 {

namespace {

// The handle is looked up on the first call only; later calls return the kept reference.
Qit::TraceHandle& traceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MemRegParams");
  return handle;
}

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

// These ids are the consecutive numbers 3 to 6. The family fills subtract l2BulkMatchData from
// them to get a table entry, so the numbers must stay adjacent and in this order.
bool isBulkImage(L2MemRegId id) {
  return id == l2BulkMatchData || id == l2BulkMatchMask || id == l2BulkReplaceData || id == l2BulkReplaceMask;
}

}  // namespace

// ---- L2MemRegId -------------------------------------------------------------------------------------------

L2MemRegId l2MemRegIdOfStrep(std::string const& text) { return Qit::strepToValue<L2MemRegId>(text); }

// The result of the lookup is dereferenced at once, so the long name must already be registered,
// which the first registration at the end of the file does.
Qit::QitType const& _fwkType_L2MemRegId() { return *Qit::QitType::type("KeldaL2::L2MemRegId"); }

// ---- L2AsicUtil -------------------------------------------------------------------------------------------

L2AsicUtil::L2AsicUtil(U32 chipType) : chipType_(chipType) { handleInitialized(); }

L2AsicUtil::~L2AsicUtil() = default;

// Sets the flag and does not fill any slot; getAllAsicInfo does that separately. The constructor
// calls this, and there the virtual initializedIs resolves to the base class's own, since the
// derived part does not exist yet.
void L2AsicUtil::handleInitialized() {
  QTRACE(traceHandle(), 8, "handleInitialized");
  if (!initialized_) initializedIs(true);
}

void L2AsicUtil::initializedIs(bool initialized) { initialized_ = initialized; }

// An id of 18 or more gives the same null as an empty slot, so a caller cannot tell an unknown id
// from a memory the chip lacks.
L2MemRegParam::PtrConst L2AsicUtil::asicInfo(L2MemRegId memRegId) const {
  U32 const n = static_cast<U32>(memRegId);
  return n < l2MemRegMax ? asicInfo_[n] : nullptr;
}

// An id out of range is dropped silently. A null record empties the slot, just as a deletion
// would.
void L2AsicUtil::asicInfoIs(L2MemRegId memRegId, L2MemRegParam::Ptr const& record) {
  U32 const n = static_cast<U32>(memRegId);
  if (n < l2MemRegMax) asicInfo_[n] = record;
}

// Goes through the by-id overload, so an override of that one sees deletions by iterator too.
L2MemRegParam::Ptr L2AsicUtil::asicInfoDel(AsicInfoIterator const& it) {
  if (!it) return nullptr;
  return asicInfoDel(it.key());
}

L2MemRegParam::Ptr L2AsicUtil::asicInfoDel(L2MemRegId memRegId) {
  U32 const n = static_cast<U32>(memRegId);
  if (n >= l2MemRegMax) return nullptr;
  // The handle moves out to the caller, and the explicit null below leaves the slot empty whatever
  // state the move left it in.
  L2MemRegParam::Ptr removed = std::move(asicInfo_[n]);
  asicInfo_[n] = nullptr;
  return removed;
}

void L2AsicUtil::asicInfoNotify(L2MemRegId) {}

void L2AsicUtil::asicInfoDelAll() {
  for (auto& record : asicInfo_) record = nullptr;
}

// Counts occupied slots, not the fixed 18 places of the array.
std::size_t L2AsicUtil::asicInfoCount() const {
  std::size_t n = 0;
  for (auto const& record : asicInfo_) n += record ? 1 : 0;
  return n;
}

// Calls the virtual fill for ids 0 to 17, so it has to run on a fully constructed util. Each id
// gets a record of its own, because the stored handle shares it. An id that is not found leaves
// its slot as it was, so a second run does not clear earlier records.
void L2AsicUtil::getAllAsicInfo() {
  QTRACE(traceHandle(), 8, "getAllAsicInfo");
  for (U32 n = 0; n < l2MemRegMax; ++n) {
    L2MemRegId const id = static_cast<L2MemRegId>(n);
    L2MemRegParam::Ptr const record = new L2MemRegParam();
    // Identifier 0 and entry 0 make the stored address the start of the memory, unless a family's
    // fill picks another entry.
    if (populateMemRegParam(id, record, 0, 0)) asicInfoIs(id, record);
  }
}

// The default for families whose memories are all looked up with variant 0.
U8 L2AsicUtil::chipVariant(L2MemRegId) const { return 0; }

// The common fill that the families build on. It writes all six fields of the record even when the
// memory is absent, so a caller has to go by the returned flag and not by the record's contents.
bool L2AsicUtil::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                     U32 tableEntry) {
  // This is a virtual call: a family changes the layout used here by overriding chipVariant alone.
  U8 const variant = chipVariant(memRegId);
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId: " << memRegId << " ChipType: " << chipType_);
  U32 address = 0;
  U8 accType = 0;
  U8 dstBlk = 0;
  U32 const n = static_cast<U32>(memRegId);
  // The check must come before the table access, since 18 or more would index past its end.
  if (n >= l2MemRegMax) QIT_ASSERT(0 && "Unknown memRegId");
  // Ids 0 and 10 both lead to the L2 entry geometry; only the variant chosen above tells the
  // single-wide entry from the double-wide one.
  Geometry const& g = *kGeometry[n];
  // These defaults stay in the record when the geometry has no such memory: 16 words and 0
  // entries.
  U16 words = 16;
  U32 entries = 0;
  bool const found =
      geometrySchanAddress(g, chipType_, variant, address, accType, dstBlk, identifier, tableEntry, 0);
  // A register counts as one entry of one word without asking the geometry. For a memory, the
  // entry count covers the whole memory, because tableEntry moves only the address.
  if (found) {
    words = g.isRegister ? 1 : geometryWidth(g, chipType_, variant);
    entries = g.isRegister ? 1 : geometryEntries(g, chipType_, variant);
  }
  // Resets the version, so a family has to set its own after this fill and not before.
  record->versionIs(0);
  record->accTypeIs(accType);
  record->dstBlkIs(dstBlk);
  record->startAddrIs(address);
  record->entryWordsIs(words);
  record->maxEntriesIs(entries);
  return found;
}

L2AsicUtil::Ptr TitanChip::TitanChipIs(U32 chipType) { return new TitanChip(chipType); }

// Adds two deviations to the common fill: no double-wide entry, and version 1 for the L2 entry.
// The bulk image ids get no special treatment here.
bool TitanChip::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                    U32 tableEntry) {
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId:" << memRegId << " ChipType:" << chipType());
  // The L2 entry view has a double-wide layout here, but these chips catalogue single-wide entries only.
  if (memRegId == l2EntryDwide) return false;
  // The qualified name prevents a virtual call back into this override, which would recurse
  // without end.
  bool const found = L2AsicUtil::populateMemRegParam(memRegId, record, identifier, tableEntry);
  // The common fill has just written 0. The geometry was asked with variant 0 as well; only the
  // record carries 1.
  if (memRegId == l2Entry) record->versionIs(1);
  return found;
}

L2AsicUtil::Ptr TorrentChip::TorrentChipIs(U32 chipType) { return new TorrentChip(chipType); }

// Treats the L2 entry as TitanChip does, and additionally places the bulk images inside the bulk
// memory.
bool TorrentChip::populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                      U32 tableEntry) {
  QTRACE(traceHandle(), 8,
         "populateMemRegParam"
             << " MemRegId:" << memRegId << " ChipType:" << chipType());
  // Returns before the record is touched, so its fields keep what the caller had in them.
  if (memRegId == l2EntryDwide) return false;
  // For a bulk image this result is discarded: the second fill below overwrites every field and
  // supplies the answer.
  bool const found = L2AsicUtil::populateMemRegParam(memRegId, record, identifier, tableEntry);
  // Must follow the common fill, which resets the version to 0.
  if (memRegId == l2Entry) {
    record->versionIs(1);
    return found;
  }
  // The four bulk images are entries 0 to 3 of the L2 bulk memory on these chips.
  if (isBulkImage(memRegId))
    return L2AsicUtil::populateMemRegParam(l2Bulk, record, 0, memRegId - l2BulkMatchData);
  return found;
}

// Accepts both entry widths, unlike the other two families. The versions it stores, 2 and 3, equal
// the variants chipVariant gives for the same ids, so record and geometry describe the same
// layout; change them together.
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
  // The id becomes an entry number: l2BulkReplaceMask is 6, 6 - 3 = 3, so its address is that of
  // entry 3 of the bulk memory. Width and entry count are then those of l2Bulk, and the caller's
  // identifier and tableEntry are not used.
  if (isBulkImage(memRegId))
    return L2AsicUtil::populateMemRegParam(l2Bulk, record, 0, memRegId - l2BulkMatchData);
  return found;
}

// Reached from inside the common fill by virtual dispatch. In the redirected bulk fill it is asked
// about l2Bulk and gives 0.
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

// Works in two passes: first all utils are created and stored, then each is filled in ascending
// chip type, the map's order.
void L2MemRegInfo::handleInitialized() {
  QTRACE(traceHandle(), 8, "handleInitialized");
  asicUtilIs(0, TitanChip::TitanChipIs(0));
  asicUtilIs(4, TitanChip::TitanChipIs(4));
  asicUtilIs(3, new ZurovIradUraz(3));
  asicUtilIs(1, TorrentChip::TorrentChipIs(1));
  asicUtilIs(2, TorrentChip::TorrentChipIs(2));
  // The fill runs on fully built utils, so that each family's own fill and variant are the ones used.
  for (auto& [chipType, util] : asicUtil_) util->getAllAsicInfo();
  // Set last, so the flag is not raised until every util has been filled.
  initializedIs(true);
}

// Uses find so that asking for an unknown chip type gives none and adds no entry.
L2AsicUtil::Ptr L2MemRegInfo::asicUtil(U32 chipType) const {
  auto const it = asicUtil_.find(chipType);
  return it == asicUtil_.end() ? nullptr : it->second;
}

// A null util removes the entry, so the map holds no null handles and its size is the number of
// real utils.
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
  // The second handle is taken before the erase, which destroys the map's own; the util thus
  // survives for the caller.
  L2AsicUtil::Ptr removed = it->second;
  asicUtil_.erase(it);
  return removed;
}

L2MemRegInfo::Ptr L2MemRegInfo::getInstance() {
  // Built once, under the runtime's one-time initialisation, and destroyed at process exit.
  static Ptr const instance = new L2MemRegInfo();
  return instance;
}

// Chip models of the same chip type get the same util, and so the same records.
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
  // Needed beside the pointers because a null pointer is a valid result: it means that the chip
  // type lacks the memory.
  bool resolved = false;
  // Indexed by memory id. The pointers are borrowed from the util's counted records.
  std::array<L2MemRegParam const*, l2MemRegMax> record{};
};
// Fixed static storage: keptRecords_ points into these arrays, so the elements must not move.
std::array<ModelRecords, L2MemRegInfo::kKeptModels> keptModels;

// Copies one model's 18 slots out of its util. The caller must have checked that chipModel is
// below kKeptModels, as it is used as an index at once.
[[gnu::noinline]] ModelRecords const& resolveModel(U32 chipModel) {
  ModelRecords& m = keptModels[chipModel];
  L2AsicUtil::Ptr const asicUtil = L2MemRegInfo::l2AsicUtil(chipModel);
  // Stops before anything is marked as resolved if the model's chip type has no util.
  QIT_ASSERT_TEXT(asicUtil != nullptr, "__null != asicUtil && \"Unknown Asic Util\"");
  for (U32 n = 0; n < l2MemRegMax; ++n) m.record[n] = asicUtil->asicInfo(static_cast<L2MemRegId>(n)).ptr();
  // Set after the loop, so a half-filled array is not taken for a finished one.
  m.resolved = true;
  return m;
}

}  // namespace

// Starts as all nulls, which sends the first lookup of each model to the slow path.
std::array<L2MemRegParam const* const*, L2MemRegInfo::kKeptModels> L2MemRegInfo::keptRecords_{};

// Serves the first lookup of a kept model and every lookup outside the kept range. For model 64,
// say, the temporary counted handle ends with the return statement, and the plain pointer stays
// valid because the util still holds the record.
L2MemRegParam const* L2MemRegInfo::memRegRecordSlow(U32 chipModel, L2MemRegId memRegId) {
  if (chipModel >= kKeptModels || static_cast<U32>(memRegId) >= l2MemRegMax)
    return memRegParam(chipModel, memRegId).ptr();
  ModelRecords const& kept = keptModels[chipModel];
  ModelRecords const& m = kept.resolved ? kept : resolveModel(chipModel);
  // Published only after the records are filled, because the inline lookup uses any non-null
  // pointer here without a further check.
  keptRecords_[chipModel] = m.record.data();
  return m.record[memRegId];
}

// A missing util is an assertion failure, while a missing record is returned as null for the
// caller to judge.
L2MemRegParam::PtrConst L2MemRegInfo::memRegParam(U32 chipModel, L2MemRegId memRegId) {
  QTRACE(traceHandle(), 8,
         "memRegParam"
             << " chipModel: " << chipModel << " MemRegId: " << memRegId);
  L2AsicUtil::Ptr const asicUtil = l2AsicUtil(chipModel);
  QIT_ASSERT_TEXT(asicUtil != nullptr, "__null != asicUtil && \"Unknown Asic Util\"");
  return asicUtil->asicInfo(memRegId);
}

// ---- by-name access ------------------------------------------------------------------------------------

namespace {

using Qit::GenericIf;
using Op = GenericIf::AttributeOp;

// A member's id is the framework's first free id plus its position in the list, and -1 means no
// such name. For example, chipVariant stands at position 4 of utilMembers, which case 4 of the
// util's switch answers.
Qit::AttributeId memberId(std::vector<char const*> const& names, Qit::String8 const& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return Qit::PtrInterface::qitAttrEnd + static_cast<Qit::AttributeId>(i);
  }
  return -1;
}

// Numbers the members by the same rule as memberId, so that listing and lookup agree.
void members(std::vector<char const*> const& names, std::vector<Qit::Member>& out) {
  for (std::size_t i = 0; i < names.size(); ++i)
    out.push_back({names[i], Qit::PtrInterface::qitAttrEnd + static_cast<Qit::AttributeId>(i)});
}

// The arguments of a call of `name` with parameters `params`, as one list in order: a missing list is the
// type error naming "Qit::GenericIf::List_", a missing argument the type error naming its parameter, one
// too many the unknown-argument error naming the operation.
std::vector<GenericIf const*> callArgs(char const* name, Op const& op, GenericIf const* index,
                                       GenericIf const* value, std::vector<char const*> const& params) {
  if (index != nullptr) GenericIf::throwBadIndexAttrException(name);
  // An operation is invoked as a read of its name; setting or deleting it is refused.
  if (op.op != Op::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  // Compares the exact type, so a class derived from the list type is refused as well.
  if (value == nullptr || typeid(*value) != typeid(GenericIf::List))
    GenericIf::throwTypeException("Qit::GenericIf::List_");
  // Borrowed pointers: the list in value owns the arguments and must outlive their use.
  std::vector<GenericIf const*> args;
  for (auto const& item : static_cast<GenericIf::List const*>(value)->items()) args.push_back(item.ptr());
  if (args.size() > params.size()) GenericIf::throwUnknownArgException(name);
  // The number of arguments given is the index of the first one missing: two arguments for
  // populateMemRegParam name "identifier" in the error.
  if (args.size() < params.size()) GenericIf::throwTypeException(params[args.size()]);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == nullptr) GenericIf::throwTypeException(params[i]);
  }
  return args;
}

// Converts one argument and restates a type error in terms of the parameter's name; other
// exceptions pass through. The value must not be null, which callArgs or the index check has ruled
// out beforehand.
template <class T>
T const& arg(GenericIf const* value, char const* param) {
  try {
    return value->valueAs<T>();
  } catch (Qit::TypeException const&) {
    GenericIf::throwTypeException(param);
  }
}

// A record given by name: an interface bound to one, a held counted pointer, or nothing.
Qit::Ptr<L2MemRegParam> recordArg(GenericIf const* value, char const* param) {
  // Null is passed on as no record: a set then empties the slot, while populateMemRegParam refuses
  // it.
  if (value == nullptr) return nullptr;
  // A bound object of another type is an error at once; it does not fall through to the counted
  // pointer conversion.
  if (Qit::PtrInterface* o = value->obj()) {
    if (auto* r = dynamic_cast<L2MemRegParam*>(o)) return r;
    GenericIf::throwTypeException(param);
  }
  return arg<Qit::Ptr<L2MemRegParam>>(value, param);
}

// Guards operations that change the object. It runs after callArgs, so a wrong argument list is
// reported before constness.
void modifying(bool isConst) {
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
}

// Turns a null handle into a null interface, so that having no record reaches a by-name caller as
// an empty answer.
template <class T>
Qit::Ptr<GenericIf> objectIf(Qit::Ptr<T> const& p, bool isConst) {
  return p ? Qit::genericIf(p, isConst) : nullptr;
}

// The position in each of these lists is the case number in the matching qitReflectOp. Inserting
// or reordering a name without moving its case would answer one name with another member.
std::vector<char const*> const paramMembers = {"accType",   "dstBlk",     "entryWords",
                                               "startAddr", "maxEntries", "version"};
std::vector<char const*> const utilMembers = {
    "chipType",    "asicInfo",       "initialized",      "populateMemRegParam",
    "chipVariant", "getAllAsicInfo", "handleInitialized"};
std::vector<char const*> const infoMembers = {"asicUtil",   "initialized", "getInstance",
                                              "l2AsicUtil", "memRegParam", "handleInitialized"};

}  // namespace

Qit::AttributeId L2MemRegParam::qitAttributeId(Qit::String8 const& name) {
  return memberId(paramMembers, name);
}
void L2MemRegParam::qitMembers(std::vector<Qit::Member>& out) { members(paramMembers, out); }

Qit::Ptr<GenericIf> L2MemRegParam::qitReflectOp(Op const& op, GenericIf const* i, GenericIf const* v,
                                                bool c) {
  using Qit::Reflect::scalar;
  // Subtracting the framework's first free id gives back the list position. Each case reads the
  // field directly and writes through its setter.
  switch (op.id - Qit::PtrInterface::qitAttrEnd) {
    case 0:
      return scalar<U8>(
          "accType", op, i, v, c, [&] { return accType_; }, [&](U8 x) { accTypeIs(x); });
    case 1:
      return scalar<U8>(
          "dstBlk", op, i, v, c, [&] { return dstBlk_; }, [&](U8 x) { dstBlkIs(x); });
    case 2:
      return scalar<U16>(
          "entryWords", op, i, v, c, [&] { return entryWords_; }, [&](U16 x) { entryWordsIs(x); });
    case 3:
      return scalar<U32>(
          "startAddr", op, i, v, c, [&] { return startAddr_; }, [&](U32 x) { startAddrIs(x); });
    case 4:
      return scalar<U32>(
          "maxEntries", op, i, v, c, [&] { return maxEntries_; }, [&](U32 x) { maxEntriesIs(x); });
    case 5:
      return scalar<U16>(
          "version", op, i, v, c, [&] { return version_; }, [&](U16 x) { versionIs(x); });
    default:
      Qit::Reflect::noSuchAttributeId(op.id, op.op);
  }
}

Qit::AttributeId L2AsicUtil::qitAttributeId(Qit::String8 const& name) { return memberId(utilMembers, name); }
void L2AsicUtil::qitMembers(std::vector<Qit::Member>& out) { members(utilMembers, out); }

Qit::Ptr<GenericIf> L2AsicUtil::qitReflectOp(Op const& op, GenericIf const* i, GenericIf const* v, bool c) {
  switch (op.id - Qit::PtrInterface::qitAttrEnd) {
    case 0:
      // Can only be read, since the chip type is fixed at construction.
      if (i != nullptr) GenericIf::throwBadIndexAttrException("chipType");
      if (op.op != Op::read) GenericIf::throwOpNotSupportedException("chipType", op.op, false);
      return Qit::genericIfValue(chipType_, c);
    case 1: {
      // The memory id arrives as the index, so an access without one has no slot to refer to.
      if (i == nullptr) GenericIf::throwBadIndexAttrException("asicInfo");
      L2MemRegId const id = arg<L2MemRegId>(i, "asicInfo");
      switch (op.op) {
        case Op::read:
          // Always handed out as const, whatever the util's own constness, because lookups share
          // this record.
          return objectIf(asicInfo(id), true);
        case Op::set:
          asicInfoIs(id, recordArg(v, "asicInfo"));
          return nullptr;
        case Op::del:
          // The removed record has left its slot, so it takes the util's constness instead.
          return objectIf(asicInfoDel(id), c);
        default:
          GenericIf::throwOpNotSupportedException("asicInfo", op.op, false);
      }
    }
    case 2:
      return Qit::Reflect::scalar<bool>(
          "initialized", op, i, v, c, [&] { return initialized_; }, [&](bool x) { initializedIs(x); });
    // Fills the record the caller passes in and stores nothing in the util; the by-name result is
    // the found flag. The call is virtual, so a chip family's own fill runs.
    case 3: {
      auto const a =
          callArgs("populateMemRegParam", op, i, v, {"memRegId", "memRegParam", "identifier", "tableEntry"});
      modifying(c);
      L2MemRegId const id = arg<L2MemRegId>(a[0], "memRegId");
      Qit::Ptr<L2MemRegParam> const record = recordArg(a[1], "memRegParam");
      if (!record) GenericIf::throwTypeException("memRegParam");
      U16 const identifier = arg<U16>(a[2], "identifier");
      return Qit::genericIfValue(populateMemRegParam(id, record, identifier, arg<U32>(a[3], "tableEntry")),
                                 c);
    }
    // Needs no constness check, as it only computes a value.
    case 4: {
      auto const a = callArgs("chipVariant", op, i, v, {"memRegId"});
      return Qit::genericIfValue(chipVariant(arg<L2MemRegId>(a[0], "memRegId")), c);
    }
    // An empty parameter list still requires a list as the value; leaving it out is a type error.
    case 5:
      callArgs("getAllAsicInfo", op, i, v, {});
      modifying(c);
      getAllAsicInfo();
      return nullptr;
    case 6:
      callArgs("handleInitialized", op, i, v, {});
      modifying(c);
      handleInitialized();
      return nullptr;
    default:
      Qit::Reflect::noSuchAttributeId(op.id, op.op);
  }
}

Qit::AttributeId L2MemRegInfo::qitAttributeId(Qit::String8 const& name) {
  return memberId(infoMembers, name);
}
void L2MemRegInfo::qitMembers(std::vector<Qit::Member>& out) { members(infoMembers, out); }

Qit::Ptr<GenericIf> L2MemRegInfo::qitReflectOp(Op const& op, GenericIf const* i, GenericIf const* v, bool c) {
  switch (op.id - Qit::PtrInterface::qitAttrEnd) {
    case 0: {
      if (i == nullptr) GenericIf::throwBadIndexAttrException("asicUtil");
      U32 const chipType = arg<U32>(i, "asicUtil");
      switch (op.op) {
        // A util takes the constness of the catalogue it was reached through, unlike the records,
        // which are const throughout.
        case Op::read:
          return objectIf(asicUtil(chipType), c);
        case Op::set: {
          Qit::Ptr<L2AsicUtil> util;
          // Stays empty when no value is given, and asicUtilIs then removes the entry.
          if (v != nullptr) {
            // Accepts an interface bound to a util, chip families included through the dynamic
            // cast, and otherwise tries a held counted pointer.
            if (auto* u = v->obj() ? dynamic_cast<L2AsicUtil*>(v->obj()) : nullptr)
              util = u;
            else
              util = arg<L2AsicUtil::Ptr>(v, "asicUtil");
          }
          asicUtilIs(chipType, util);
          return nullptr;
        }
        case Op::del:
          return objectIf(asicUtilDel(chipType), c);
        default:
          GenericIf::throwOpNotSupportedException("asicUtil", op.op, false);
      }
    }
    case 1:
      return Qit::Reflect::scalar<bool>(
          "initialized", op, i, v, c, [&] { return initialized_; }, [&](bool x) { initializedIs(x); });
    // This and the next two operations are static: they answer from the process-wide catalogue
    // even when called on another instance.
    case 2:
      callArgs("getInstance", op, i, v, {});
      return objectIf(getInstance(), c);
    case 3: {
      auto const a = callArgs("l2AsicUtil", op, i, v, {"chipModel"});
      return objectIf(l2AsicUtil(arg<U32>(a[0], "chipModel")), c);
    }
    case 4: {
      auto const a = callArgs("memRegParam", op, i, v, {"chipModel", "memRegId"});
      U32 const chipModel = arg<U32>(a[0], "chipModel");
      // Const as in the util's asicInfo read, so the shared record cannot be changed through this
      // interface.
      return objectIf(memRegParam(chipModel, arg<L2MemRegId>(a[1], "memRegId")), true);
    }
    case 5:
      callArgs("handleInitialized", op, i, v, {});
      modifying(c);
      handleInitialized();
      return nullptr;
    default:
      Qit::Reflect::noSuchAttributeId(op.id, op.op);
  }
}

}  // namespace KeldaL2

// In the plain type registrations the last argument names the base type: the three chip families
// name KeldaL2::L2AsicUtil, whose by-name members they inherit.
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2MemRegId, "KeldaL2::L2MemRegId", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2MemRegParam, "KeldaL2::L2MemRegParam", "Qit::PtrInterface")
// The identifier and the parameter record are registered under their short names as well: tools name them
// either way.
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2MemRegId, "L2MemRegId", "")
KELDAL2_TYPE_NAME(KeldaL2::L2MemRegParam, "L2MemRegParam", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2AsicUtil, "KeldaL2::L2AsicUtil", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2MemRegInfo, "KeldaL2::L2MemRegInfo", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::TitanChip, "KeldaL2::TitanChip", "KeldaL2::L2AsicUtil")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::ZurovIradUraz, "KeldaL2::ZurovIradUraz", "KeldaL2::L2AsicUtil")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::TorrentChip, "KeldaL2::TorrentChip", "KeldaL2::L2AsicUtil")
