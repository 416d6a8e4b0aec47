// KeldaL2::MacEntry: one unicast or multicast MAC table entry as software keeps it.
//
// Every software MAC table entry is stored as a MacEntry in the mounted MAC table shadow record
// (KeldaL2::MacAddrTblShadow). The MAC table shadow and flush code creates and updates these values, the MAC
// address state machine reads and rewrites them, the L2 entry conversion builds them from chip L2 entries and
// the table reader compares them with the chip's (after `maskOutMetaData` on the software copy).
//
// A plain value: copied, compared over all fourteen stored attributes, printed and parsed in the framework's
// value text form. It owns nothing.
//
// Invariants: `key` is fixed once built. The eight named bits of `flag` (valid, srcDiscard, dstDiscard,
// staticEntry, trunkPort from the chip entry; stale, pending, markedForDeletion as software bookkeeping) are
// views of `flag`, not stored apart; bits 8 to 15 are unnamed but take part in equality. The bookkeeping bits
// and both module bitmaps are the entry's meta data, which `maskOutMetaData` clears.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Types.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class MacEntry {
 public:
  // The flag word's named bits.
  static constexpr std::uint16_t validMask = 0x0001;
  static constexpr std::uint16_t srcDiscardMask = 0x0002;
  static constexpr std::uint16_t dstDiscardMask = 0x0004;
  static constexpr std::uint16_t staticEntryMask = 0x0008;
  static constexpr std::uint16_t trunkPortMask = 0x0010;
  static constexpr std::uint16_t staleMask = 0x0020;
  static constexpr std::uint16_t pendingMask = 0x0040;
  static constexpr std::uint16_t markedForDeletionMask = 0x0080;
  // What maskOutMetaData keeps of the flag word: all but the software bookkeeping bits 5 to 7.
  static constexpr std::uint16_t metaDataKeptMask = 0xff1f;

  // The entry of the all-zero key with every other attribute at its default.
  MacEntry() = default;
  explicit MacEntry(Bridging::MacVlanPair const& key) : key_(key) {}
  // Parses the text form, advancing `pos`: attributes in any order, an absent one at its default, a repeated
  // one at its last value; only the fourteen stored attributes are accepted (not the flag bits).
  MacEntry(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  Bridging::MacVlanPair const& key() const { return key_; }
  Nexo::IntfId const& intfId() const { return intfId_; }
  void intfIdIs(Nexo::IntfId const& v) { intfId_ = v; }
  Bridging::EntryType entryType() const { return entryType_; }
  void entryTypeIs(Bridging::EntryType v) { entryType_ = v; }
  std::uint32_t classId() const { return classId_; }
  void classIdIs(std::uint32_t v) { classId_ = v; }
  std::uint32_t vfi() const { return vfi_; }
  void vfiIs(std::uint32_t v) { vfi_ = v; }
  std::uint16_t vpg() const { return vpg_; }
  void vpgIs(std::uint16_t v) { vpg_ = v; }
  std::uint16_t mcId() const { return mcId_; }
  void mcIdIs(std::uint16_t v) { mcId_ = v; }
  std::uint16_t trunkId() const { return trunkId_; }
  void trunkIdIs(std::uint16_t v) { trunkId_ = v; }
  std::uint8_t modId() const { return modId_; }
  void modIdIs(std::uint8_t v) { modId_ = v; }
  std::uint8_t port() const { return port_; }
  void portIs(std::uint8_t v) { port_ = v; }
  std::uint8_t keyType() const { return keyType_; }
  void keyTypeIs(std::uint8_t v) { keyType_ = v; }
  std::uint16_t flag() const { return flag_; }
  void flagIs(std::uint16_t v) { flag_ = v; }

  // Views of the flag word's named bits (one-bit values).
  std::uint8_t valid() const { return bit(validMask); }
  void validIs(std::uint8_t v) { bitIs(validMask, v); }
  std::uint8_t srcDiscard() const { return bit(srcDiscardMask); }
  void srcDiscardIs(std::uint8_t v) { bitIs(srcDiscardMask, v); }
  std::uint8_t dstDiscard() const { return bit(dstDiscardMask); }
  void dstDiscardIs(std::uint8_t v) { bitIs(dstDiscardMask, v); }
  std::uint8_t staticEntry() const { return bit(staticEntryMask); }
  void staticEntryIs(std::uint8_t v) { bitIs(staticEntryMask, v); }
  std::uint8_t trunkPort() const { return bit(trunkPortMask); }
  void trunkPortIs(std::uint8_t v) { bitIs(trunkPortMask, v); }
  std::uint8_t stale() const { return bit(staleMask); }
  void staleIs(std::uint8_t v) { bitIs(staleMask, v); }
  std::uint8_t pending() const { return bit(pendingMask); }
  void pendingIs(std::uint8_t v) { bitIs(pendingMask, v); }
  std::uint8_t markedForDeletion() const { return bit(markedForDeletionMask); }
  void markedForDeletionIs(std::uint8_t v) { bitIs(markedForDeletionMask, v); }

  std::uint64_t bitmap() const { return bitmap_; }
  void bitmapIs(std::uint64_t v) { bitmap_ = v; }
  std::uint64_t learningBitmap() const { return learningBitmap_; }
  void learningBitmapIs(std::uint64_t v) { learningBitmap_ = v; }

  // Clears the software bookkeeping: flag bits 5 to 7 and both module bitmaps.
  void maskOutMetaData() {
    flag_ &= metaDataKeptMask;
    bitmap_ = 0;
    learningBitmap_ = 0;
  }

  // By name: every stored attribute and flag bit (`key` read only), the key's parts `macaddr` and `vlanId`
  // (read only), and the operation `maskOutMetaData` (no arguments).
  KELDAL2_REFLECTED_VALUE(MacEntry, "KeldaL2::MacEntry")

  bool operator==(MacEntry const& o) const;
  bool operator!=(MacEntry const& o) const { return !(*this == o); }

 private:
  std::uint8_t bit(std::uint16_t mask) const { return (flag_ & mask) != 0 ? 1 : 0; }
  void bitIs(std::uint16_t mask, std::uint8_t v) {
    flag_ = std::uint16_t((v & 1) != 0 ? (flag_ | mask) : (flag_ & ~mask));
  }

  Bridging::MacVlanPair key_;
  Nexo::IntfId intfId_;
  Bridging::EntryType entryType_ = Bridging::EntryType(0);
  std::uint32_t classId_ = 0;
  std::uint32_t vfi_ = 0;
  std::uint16_t vpg_ = 0;
  std::uint16_t mcId_ = 0;
  std::uint16_t trunkId_ = 0;
  std::uint8_t modId_ = 0;
  std::uint8_t port_ = 0;
  std::uint8_t keyType_ = 0;
  std::uint16_t flag_ = 0;
  std::uint64_t bitmap_ = 0;
  std::uint64_t learningBitmap_ = 0;
};

// "Value('KeldaL2::MacEntry', ** {'key': ..., 'intfId': ..., ..., 'learningBitmap': 0})"
Qit::String8 valueToStrep(MacEntry const& v);
std::ostream& operator<<(std::ostream& os, MacEntry const& v);

}  // namespace KeldaL2
