// The small value types of layer-2 multicast programming.
//
// Role: they carry a multicast group's hardware id (`McastId`), a group's port bitmap on one chip module as
// written (`SingleChipBitmap`) and as read back (`RawUnitBitmap`), one multicast MAC entry that waits for its
// group to be programmed (`McastMacAddr`) with the per-group queue of such entries
// (`McastMacAddrPendingQueue`), the outcome of comparing a group entry with a module's L2MC DMA shadow
// (`L2McEntryStatus`) and the learning action of a source virtual port (`CmlFlag`). Their users are the
// non-unicast S-channel engine, the L2MC commands, the group manager, the multicast reactor and the per-chip
// L2MC programming.
//
// They own only their values; the pending queue owns counted references to its entries. No logic beyond
// construction, range checking, hashing, text form and the queue's bookkeeping.
//
// Invariants: a `McastId` always lies in 0 to MaxL2MulticastGroupsAll() - 1 (every construction but a copy
// checks it, so the group-id count must be set before the first id is made); the bitmaps, the module id, the
// port count and every `McastMacAddr` attribute are fixed at construction, only `RawUnitBitmap::data` and
// the queue change afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/LinkQueue.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Records/Bridging.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

// The index of one multicast group in the chips' L2MC table.
class McastId {
 public:
  using qitPassByValue = void;

  // Value 0, range-checked like any other value.
  McastId();
  explicit McastId(long long const& value);
  // Parses the text form (a signed decimal number), advancing `pos`, then range-checks.
  McastId(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  long long value() const { return value_; }
  static constexpr long long min() { return 0; }
  // The largest group id: the process-wide group-id count minus 1.
  static long long max();
  long long key() const { return value_; }
  // One-at-a-time hash of the eight value bytes, least significant first.
  Qit::U32 hash() const;

  // By name: `value`, then the read-only `min`, `max`, `key` and `hash`.
  KELDAL2_REFLECTED_VALUE(McastId, "KeldaL2::McastId")

  friend bool operator==(McastId const& a, McastId const& b) { return a.value_ == b.value_; }
  friend auto operator<=>(McastId const& a, McastId const& b) { return a.value_ <=> b.value_; }

 private:
  void checkRange() const;
  long long value_ = 0;
};

// The text form: the decimal value alone.
Qit::String8 valueToStrep(McastId const& v);
std::ostream& operator<<(std::ostream& os, McastId const& v);

// The outcome of comparing a group's wanted entry with a module's L2MC DMA shadow.
#define KELDAL2_L2MC_ENTRY_STATUS(E) \
  E(hwProgrammingNeeded, 0) E(hwProgrammingNotNeeded, 1) E(hwStatusIncorrect, 2)
QIT_ENUM(L2McEntryStatus, Qit::U32, "L2McEntryStatus", KELDAL2_L2MC_ENTRY_STATUS)
#undef KELDAL2_L2MC_ENTRY_STATUS

// The learning action of a source virtual port (its four-bit new-address and station-move fields).
#define KELDAL2_CML_FLAG(E) E(cmlNone, 0) E(cmlDrop, 1) E(cmlCpu, 2) E(cmlPending, 4) E(cmlHwLearn, 8)
QIT_ENUM(CmlFlag, Qit::U32, "CmlFlag", KELDAL2_CML_FLAG)
#undef KELDAL2_CML_FLAG

// The enumerations' text form: the name between single quotes ('CmlFlag(3)' for a number without a name).
inline Qit::String8 valueToStrep(L2McEntryStatus v) { return Qit::valueToStrep(v); }
inline Qit::String8 valueToStrep(CmlFlag v) { return Qit::valueToStrep(v); }
// Reading the text form accepts the enumerator names only (a range error with the type name otherwise), so
// the printed form of a number without a name does not read back. The pointer only selects the overload.
L2McEntryStatus sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end,
                                L2McEntryStatus*);
CmlFlag sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end, CmlFlag*);

// The member ports of one group on one chip module, as a write request carries them.
class SingleChipBitmap : public Qit::PtrInterface {
 public:
#define KELDAL2_SINGLE_CHIP_BITMAP_ATTRS(A) A(OPERATION, bmp, Bmp)
  QIT_DECLARE(SingleChipBitmap, Qit::PtrInterface, "KeldaL2::SingleChipBitmap",
              KELDAL2_SINGLE_CHIP_BITMAP_ATTRS)
#undef KELDAL2_SINGLE_CHIP_BITMAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of one argument, the bitmap.
  static Qit::Ptr<SingleChipBitmap> qitConstruct(Qit::GenericIf::List const& args);

  explicit SingleChipBitmap(Kest::PerUnitBitmap const& bmp) : bmp_(bmp) {}
  Kest::PerUnitBitmap const& bmp() const { return bmp_; }

 private:
  Kest::PerUnitBitmap const bmp_;
};

Qit::Ptr<SingleChipBitmap> singleChipBitmapFactory(Kest::PerUnitBitmap const& bmp);

// The port bitmap of one group as read back from one chip module's L2MC table.
class RawUnitBitmap : public Qit::PtrInterface {
 public:
#define KELDAL2_RAW_UNIT_BITMAP_ATTRS(A) \
  A(OPERATION, modId, ModId)             \
  A(OPERATION, maxPorts, MaxPorts)       \
  A(SCALAR, data, Data, ::Kest::PerUnitBitmap)
  QIT_DECLARE(RawUnitBitmap, Qit::PtrInterface, "KeldaL2::RawUnitBitmap", KELDAL2_RAW_UNIT_BITMAP_ATTRS)
#undef KELDAL2_RAW_UNIT_BITMAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of the module id and the port count.
  static Qit::Ptr<RawUnitBitmap> qitConstruct(Qit::GenericIf::List const& args);

  // `data` all zero until set.
  RawUnitBitmap(KeldaCentral::ModId modId, unsigned int maxPorts) : modId_(modId), maxPorts_(maxPorts) {}
  KeldaCentral::ModId modId() const { return modId_; }
  // Only stored, for the creator's use.
  unsigned int maxPorts() const { return maxPorts_; }

 private:
  KeldaCentral::ModId const modId_;
  unsigned int const maxPorts_;
};

Qit::Ptr<RawUnitBitmap> rawUnitBitmapFactory(KeldaCentral::ModId modId, unsigned int maxPorts);

// One multicast MAC and VLAN whose L2 entry must wait until its group is programmed in hardware.
class McastMacAddr : public Qit::PtrInterface {
 public:
#define KELDAL2_MCAST_MAC_ADDR_ATTRS(A) \
  A(OPERATION, key, Key)                \
  A(OPERATION, macAddr, MacAddr)        \
  A(OPERATION, vlanId, VlanId)          \
  A(OPERATION, mcastId, McastId)        \
  A(OPERATION, queueIndex, QueueIndex)
  QIT_DECLARE(McastMacAddr, Qit::PtrInterface, "KeldaL2::McastMacAddr", KELDAL2_MCAST_MAC_ADDR_ATTRS)
#undef KELDAL2_MCAST_MAC_ADDR_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `key`, `mcastId` and `queueIndex`, in that order.
  static Qit::Ptr<McastMacAddr> qitConstruct(Qit::GenericIf::List const& args);

  McastMacAddr(Bridging::MacVlanPair const& key, McastId const& mcastId, unsigned int queueIndex)
      : key_(key), mcastId_(mcastId), queueIndex_(queueIndex) {}
  Bridging::MacVlanPair const& key() const { return key_; }
  Nexo::EthAddr macAddr() const { return key_.macAddr(); }
  Qit::U32 vlanId() const { return key_.vlanId().value(); }
  McastId mcastId() const { return mcastId_; }
  unsigned int queueIndex() const { return queueIndex_; }

 private:
  Bridging::MacVlanPair const key_;
  McastId const mcastId_;
  unsigned int const queueIndex_;
};

Qit::Ptr<McastMacAddr> mcastMacAddrFactory(Bridging::MacVlanPair const& key, McastId const& mcastId,
                                           unsigned int queueIndex);

// The waiting entries of one group, in the order they were queued. The queue keeps its own head and next
// indexes (`pendingAddrMetadata`); `nextIndex` is its user's counter, apart from them.
class McastMacAddrPendingQueue : public Qit::PtrInterface {
 public:
  using PendingAddrMetadata = Qit::LinkQueueMetadata;

#define KELDAL2_MCAST_MAC_ADDR_PENDING_QUEUE_ATTRS(A)                           \
  A(QUEUE, pendingAddr, PendingAddr, ::Qit::Ptr<::KeldaL2::McastMacAddr const>) \
  A(SCALAR, nextIndex, NextIndex, ::Qit::U32, 0)
  QIT_DECLARE(McastMacAddrPendingQueue, Qit::PtrInterface, "KeldaL2::McastMacAddrPendingQueue",
              KELDAL2_MCAST_MAC_ADDR_PENDING_QUEUE_ATTRS)
#undef KELDAL2_MCAST_MAC_ADDR_PENDING_QUEUE_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list.
  static Qit::Ptr<McastMacAddrPendingQueue> qitConstruct(Qit::GenericIf::List const& args);

  McastMacAddrPendingQueue() = default;
};

Qit::Ptr<McastMacAddrPendingQueue> mcastMacAddrPendingQueueFactory();

}  // namespace KeldaL2

template <>
struct std::hash<KeldaL2::McastId> {
  std::size_t operator()(KeldaL2::McastId const& id) const noexcept { return id.hash(); }
};
