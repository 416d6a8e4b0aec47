// The chip memory catalogue: where each layer-2 memory and register lives on every supported chip.
//
// Every command builder, shadow and decoder that touches a layer-2 chip memory names it by an
// L2MemRegId and asks L2MemRegInfo::memRegParam(chipModel, id) for its L2MemRegParam record: access type,
// destination block, entry width in 32-bit words, S-channel address of entry 0, number of entries and the
// layout variant of the memory's entry view on that chip. Because all of them take these numbers from the
// same record, they address a chip the same way.
//
// The catalogue is one process-wide object, built completely on the first lookup of the process (one
// L2AsicUtil per chip type 0 to 4, each filled for ids 0 to 17 from the view geometry of
// chip/KeldaL2ViewGeometry.h, with the chip families' deviations), and never changed afterwards: every
// lookup hands out the same shared, read-only record. A memory that a chip type lacks has no record; the
// lookup then yields none, which is an answer, not an error: each caller decides what it means.
// An unsupported chip model stops the agent ("0 && \"unsupported chip type\"", from
// KeldaCentral::getChipType). Lookups allocate nothing; traces ("KeldaL2MemRegParams", level 8) are
// formatted only when that level is on.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "AsicUtils/AsicTypes.h"
#include "Qit/Enum.h"
#include "Qit/Hash.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

// The catalogued memories and registers. The numbers are fixed: other records store them as plain
// 32-bit numbers. l2MemRegMax names no memory; it converts and prints like the others but is never
// catalogued.
#define KELDAL2_L2_MEM_REG_IDS(E) \
  E(l2Entry, 0)                   \
  E(l2Mc, 1)                      \
  E(l2Bulk, 2)                    \
  E(l2BulkMatchData, 3)           \
  E(l2BulkMatchMask, 4)           \
  E(l2BulkReplaceData, 5)         \
  E(l2BulkReplaceMask, 6)         \
  E(l2BulkControlReg, 7)          \
  E(l2FifoEnableReg, 8)           \
  E(l2HwAgingReg, 9)              \
  E(l2EntryDwide, 10)             \
  E(l2EgressMask, 11)             \
  E(l2HitSaOnly, 12)              \
  E(l2HitSaOnlyX, 13)             \
  E(l2HitSaOnlyY, 14)             \
  E(l2EntryEccOnly, 15)           \
  E(vlanXlateControl0, 16)        \
  E(egrVlanXlateCtrl, 17)         \
  E(l2MemRegMax, 18)
QIT_ENUM_SIGNED_TEXT(L2MemRegId, Qit::U32, "L2MemRegId", KELDAL2_L2_MEM_REG_IDS)
#undef KELDAL2_L2_MEM_REG_IDS

// The framework's text form, the name between single quotes ('l2Entry'); Qit::strepToValue<L2MemRegId>
// reads one back (by name), refusing characters left over.
inline Qit::String8 valueToStrep(L2MemRegId const& id) { return Qit::valueToStrep(id); }
// Qit::strepToValue<L2MemRegId>(text).
L2MemRegId l2MemRegIdOfStrep(std::string const& text);
// The enumeration's type record ("KeldaL2::L2MemRegId"; its member "value").
Qit::QitType const& _fwkType_L2MemRegId();

// By name (the framework's generic interface, Qit/GenericIf.h) and the type record (Qit/QitType.h) of a
// catalogue type: its members' names and ids (from 130, a derived family's are its base's), and the
// generic operations, implemented by the type's qitReflectOp.
#define KELDAL2_CATALOGUE_REFLECT(TypeName)                                                                 \
 public:                                                                                                    \
  static constexpr char const* qitTypeName() noexcept { return TypeName; }                                  \
  static ::Qit::AttributeId qitAttributeId(::Qit::String8 const& qitName);                                  \
  static void qitMembers(std::vector<::Qit::Member>& qitOut);                                               \
  template <class = void>                                                                                   \
  ::Qit::Ptr<::Qit::GenericIf> qitAttributeOp(::Qit::GenericIf::AttributeOp const& qitOp,                   \
                                              ::Qit::Ptr<::Qit::GenericIf const> const& qitIdx,             \
                                              ::Qit::Ptr<::Qit::GenericIf> const& qitVal, bool qitConst) {  \
    return qitReflectOp(qitOp, qitIdx.ptr(), qitVal.ptr(), qitConst);                                       \
  }                                                                                                         \
  ::Qit::Ptr<::Qit::GenericIf> qitReflectOp(::Qit::GenericIf::AttributeOp const& qitOp,                     \
                                            ::Qit::GenericIf const* qitIdx, ::Qit::GenericIf const* qitVal, \
                                            bool qitConst);                                                 \
  QIT_PLAIN_TYPE_RECORD()

class L2MemRegParam : public Qit::PtrInterface {
  // By name: the six attributes, read and set.
  KELDAL2_CATALOGUE_REFLECT("KeldaL2::L2MemRegParam")

 public:
  using Ptr = Qit::Ptr<L2MemRegParam>;
  using PtrConst = Qit::Ptr<L2MemRegParam const>;

  L2MemRegParam() = default;

  U8 accType() const { return accType_; }
  U8 dstBlk() const { return dstBlk_; }
  U16 entryWords() const { return entryWords_; }
  U32 startAddr() const { return startAddr_; }
  U32 maxEntries() const { return maxEntries_; }
  U16 version() const { return version_; }
  void accTypeIs(U8 v) { accType_ = v; }
  void dstBlkIs(U8 v) { dstBlk_ = v; }
  void entryWordsIs(U16 v) { entryWords_ = v; }
  void startAddrIs(U32 v) { startAddr_ = v; }
  void maxEntriesIs(U32 v) { maxEntries_ = v; }
  void versionIs(U16 v) { version_ = v; }

 private:
  U8 accType_ = 0;
  U8 dstBlk_ = 0;
  U16 entryWords_ = 0;
  U32 startAddr_ = 0;
  U32 maxEntries_ = 0;
  U16 version_ = 0;
};

// The catalogue of one chip type. The chip families override the fill (populateMemRegParam) and the
// variant with which a memory's view is asked for its geometry (chipVariant).
class L2AsicUtil : public Qit::PtrInterface {
  // By name: `chipType` (read), `asicInfo` (by id: read, set, delete), `initialized` (read, set) and the
  // operations populateMemRegParam(memRegId, memRegParam, identifier, tableEntry), chipVariant(memRegId),
  // getAllAsicInfo() and handleInitialized().
  KELDAL2_CATALOGUE_REFLECT("KeldaL2::L2AsicUtil")

 public:
  using Ptr = Qit::Ptr<L2AsicUtil>;

  explicit L2AsicUtil(U32 chipType);
  ~L2AsicUtil() override;

  U32 chipType() const { return chipType_; }
  bool initialized() const { return initialized_; }

  // Fills `record` for one memory with the address of entry `tableEntry`; true when the chip type has
  // the memory.
  virtual bool populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                                   U32 tableEntry);
  virtual U8 chipVariant(L2MemRegId memRegId) const;
  // Walks the stored records in id order: `it` is true while on one, ++it, it.key(), it.value().
  class AsicInfoIterator {
   public:
    explicit operator bool() const { return util_ != nullptr && pos_ < l2MemRegMax; }
    AsicInfoIterator& operator++() {
      ++pos_;
      settle();
      return *this;
    }
    L2MemRegId key() const { return static_cast<L2MemRegId>(pos_); }
    L2MemRegParam::Ptr const& value() const { return util_->asicInfo_[pos_]; }

   private:
    friend class L2AsicUtil;
    explicit AsicInfoIterator(L2AsicUtil const* util) : util_(util) { settle(); }
    void settle() {
      while (pos_ < l2MemRegMax && !util_->asicInfo_[pos_]) ++pos_;
    }
    L2AsicUtil const* util_;
    U32 pos_ = 0;
  };
  AsicInfoIterator asicInfoIterator() const { return AsicInfoIterator(this); }

  virtual L2MemRegParam::Ptr asicInfoDel(L2MemRegId memRegId);
  // Removes the record the iterator stands on and returns it (none when it stands on nothing); the
  // iterator stays where it is, and ++ goes on to the next record.
  virtual L2MemRegParam::Ptr asicInfoDel(AsicInfoIterator const& it);
  virtual void asicInfoNotify(L2MemRegId memRegId);
  virtual void asicInfoIs(L2MemRegId memRegId, L2MemRegParam::Ptr const& record);
  virtual void initializedIs(bool initialized);

  L2MemRegParam::PtrConst asicInfo(L2MemRegId memRegId) const;
  void asicInfoDelAll();
  std::size_t asicInfoCount() const;

  // Fills asicInfo with every memory of the chip type (ids 0 to 17).
  void getAllAsicInfo();
  void handleInitialized();

 private:
  U32 const chipType_;
  std::array<L2MemRegParam::Ptr, l2MemRegMax> asicInfo_{};
  bool initialized_ = false;
};

// Chip types 0 and 4.
class TitanChip : public L2AsicUtil {
 public:
  static constexpr char const* qitTypeName() noexcept { return "KeldaL2::TitanChip"; }
  QIT_PLAIN_TYPE_RECORD()
  explicit TitanChip(U32 chipType) : L2AsicUtil(chipType) {}
  static Ptr TitanChipIs(U32 chipType);
  bool populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                           U32 tableEntry) override;
};

// Chip types 1 and 2.
class TorrentChip : public L2AsicUtil {
 public:
  static constexpr char const* qitTypeName() noexcept { return "KeldaL2::TorrentChip"; }
  QIT_PLAIN_TYPE_RECORD()
  explicit TorrentChip(U32 chipType) : L2AsicUtil(chipType) {}
  static Ptr TorrentChipIs(U32 chipType);
  bool populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                           U32 tableEntry) override;
};

// Chip type 3.
class ZurovIradUraz : public L2AsicUtil {
 public:
  static constexpr char const* qitTypeName() noexcept { return "KeldaL2::ZurovIradUraz"; }
  QIT_PLAIN_TYPE_RECORD()
  explicit ZurovIradUraz(U32 chipType) : L2AsicUtil(chipType) {}
  bool populateMemRegParam(L2MemRegId memRegId, L2MemRegParam::Ptr const& record, U16 identifier,
                           U32 tableEntry) override;
  U8 chipVariant(L2MemRegId memRegId) const override;
};

// The process-wide catalogue.
class L2MemRegInfo : public Qit::PtrInterface {
  // By name: `asicUtil` (by chip type: read, set, delete), `initialized` (read, set) and the operations
  // getInstance(), l2AsicUtil(chipModel), memRegParam(chipModel, memRegId) and handleInitialized().
  KELDAL2_CATALOGUE_REFLECT("KeldaL2::L2MemRegInfo")

 public:
  using Ptr = Qit::Ptr<L2MemRegInfo>;

  // The catalogue; the first call builds it completely.
  static Ptr getInstance();
  // The util of the chip model's chip type, or none; an unsupported model stops the agent.
  static L2AsicUtil::Ptr l2AsicUtil(U32 chipModel);
  // The record of a memory on a chip model, or none where the chip type lacks it.
  static L2MemRegParam::PtrConst memRegParam(U32 chipModel, L2MemRegId memRegId);
  // The same record for the hot roads (a FIFO record's decode, a MAC command's words): the catalogue's
  // own record, which lives as long as the process, or nullptr where the chip type lacks it. A chip
  // model's records are resolved once, on its first lookup (an unsupported model stops the agent as in
  // memRegParam); every later lookup is two loads, with no counted handle and no trace. Inline: the
  // first lookup of a model, and a model beyond the kept ones, go out of line.
  static L2MemRegParam const* memRegRecord(U32 chipModel, L2MemRegId memRegId) {
    if (__builtin_expect(chipModel < kKeptModels && static_cast<U32>(memRegId) < l2MemRegMax, 1)) {
      L2MemRegParam const* const* const records = keptRecords_[chipModel];
      if (__builtin_expect(records != nullptr, 1)) return records[memRegId];
    }
    return memRegRecordSlow(chipModel, memRegId);
  }
  // Chip model numbers below this have their records kept; a larger one (none is supported today) is
  // looked up each time.
  static constexpr U32 kKeptModels = 64;

  L2MemRegInfo();

  bool initialized() const { return initialized_; }
  void initializedIs(bool initialized) { initialized_ = initialized; }
  L2AsicUtil::Ptr asicUtil(U32 chipType) const;
  void asicUtilIs(U32 chipType, L2AsicUtil::Ptr const& util);
  L2AsicUtil::Ptr asicUtilDel(U32 chipType);
  void asicUtilDelAll() { asicUtil_.clear(); }
  void asicUtilNotify(U32) {}
  std::size_t asicUtilCount() const { return asicUtil_.size(); }

  // The build: the five utils, each filled.
  void handleInitialized();

 private:
  // Per kept chip model, its records by id once its first lookup resolved them (else null).
  static std::array<L2MemRegParam const* const*, kKeptModels> keptRecords_;
  [[gnu::noinline]] static L2MemRegParam const* memRegRecordSlow(U32 chipModel, L2MemRegId memRegId);

  std::map<U32, L2AsicUtil::Ptr> asicUtil_;
  bool initialized_ = false;
};

// The hit state memory of chip type 3 (one word per L2 table entry), which the catalogue does not hold:
// its MAC table programmers clear it with bulk writes, and the simulated chip keeps it.
inline constexpr std::uint32_t hx4HitSaAddress = 0x18000000;
inline constexpr std::uint8_t hx4HitSaAccType = 0;
inline constexpr std::uint8_t hx4HitSaDstBlk = 16;
inline constexpr std::uint8_t hx4HitSaEntryBytes = 4;

}  // namespace KeldaL2

// As a collection key an id hashes as the 32-bit bit reversal of its number.
template <>
struct std::hash<KeldaL2::L2MemRegId> {
  std::size_t operator()(KeldaL2::L2MemRegId id) const noexcept { return Qit::bitReverse(unsigned(id)); }
};
