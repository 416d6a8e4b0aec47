// KeldaL2::MacEntry: one unicast or multicast MAC table entry as software keeps it.
//
// Every software MAC table entry is stored as a MacEntry in the mounted MAC table shadow record
// (KeldaL2::MacAddrTblShadow). The MAC table shadow and flush code creates and updates these values, the MAC
// address state machine reads and rewrites them, the L2 entry conversion builds them from chip L2 entries and
// the table reader compares them with the chip's (after `maskOutMetaData` on the software copy).
//
// A plain value: copied, compared over all fourteen stored attributes, printed and parsed in the framework's
// value text form. It owns nothing. Apart from the key and the interface, its attributes are numbers kept
// together in one plain struct (`Fields`), which a writer reads, builds and compares as a whole without
// copying the interface's name.
//
// Invariants: `key` is fixed once built. The eight named bits of `flag` (valid, srcDiscard, dstDiscard,
// staticEntry, trunkPort from the chip entry; stale, pending, markedForDeletion as software bookkeeping) are
// views of `flag`, not stored apart; bits 8 to 15 are unnamed but take part in equality. The bookkeeping bits
// and both module bitmaps are the entry's meta data, which `maskOutMetaData` clears.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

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

  // The number attributes: entry type, ids, port fields, the flag word and both module bitmaps.
  struct Fields {
    std::uint64_t bitmap = 0;
    std::uint64_t learningBitmap = 0;
    Bridging::EntryType entryType = Bridging::EntryType(0);
    std::uint32_t classId = 0;
    std::uint32_t vfi = 0;
    std::uint16_t vpg = 0;
    std::uint16_t mcId = 0;
    std::uint16_t trunkId = 0;
    std::uint16_t flag = 0;
    std::uint8_t modId = 0;
    std::uint8_t port = 0;
    std::uint8_t keyType = 0;
    // Not an attribute: always 0. It fills the struct's last byte, so that the struct has no padding and
    // two of them are equal exactly when their bytes are.
    std::uint8_t spare = 0;

    // Compared field by field, each at its own width. A writer builds a value with narrow stores and then
    // compares it with the stored one at once: a load of a whole word over several narrow stores still
    // in flight waits until they are written (the processor cannot forward them), which costs more than the
    // loads saved.
    bool operator==(Fields const& o) const = default;
  };
  static_assert(sizeof(Fields) == 5 * sizeof(std::uint64_t) &&
                std::has_unique_object_representations_v<Fields>);

  // The entry of the all-zero key with every other attribute at its default.
  MacEntry() = default;
  explicit MacEntry(Bridging::MacVlanPair const& key) : key_(key) {}
  MacEntry(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId, Fields const& fields)
      : key_(key), intfId_(intfId), f_(fields) {}
  // Parses the text form, advancing `pos`: attributes in any order, an absent one at its default, a repeated
  // one at its last value; only the fourteen stored attributes are accepted (not the flag bits).
  MacEntry(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  Bridging::MacVlanPair const& key() const { return key_; }
  Nexo::IntfId const& intfId() const { return intfId_; }
  void intfIdIs(Nexo::IntfId const& v) { intfId_ = v; }
  Fields const& fields() const { return f_; }
  void fieldsIs(Fields const& v) { f_ = v; }
  Bridging::EntryType entryType() const { return f_.entryType; }
  void entryTypeIs(Bridging::EntryType v) { f_.entryType = v; }
  std::uint32_t classId() const { return f_.classId; }
  void classIdIs(std::uint32_t v) { f_.classId = v; }
  std::uint32_t vfi() const { return f_.vfi; }
  void vfiIs(std::uint32_t v) { f_.vfi = v; }
  std::uint16_t vpg() const { return f_.vpg; }
  void vpgIs(std::uint16_t v) { f_.vpg = v; }
  std::uint16_t mcId() const { return f_.mcId; }
  void mcIdIs(std::uint16_t v) { f_.mcId = v; }
  std::uint16_t trunkId() const { return f_.trunkId; }
  void trunkIdIs(std::uint16_t v) { f_.trunkId = v; }
  std::uint8_t modId() const { return f_.modId; }
  void modIdIs(std::uint8_t v) { f_.modId = v; }
  std::uint8_t port() const { return f_.port; }
  void portIs(std::uint8_t v) { f_.port = v; }
  std::uint8_t keyType() const { return f_.keyType; }
  void keyTypeIs(std::uint8_t v) { f_.keyType = v; }
  std::uint16_t flag() const { return f_.flag; }
  void flagIs(std::uint16_t v) { f_.flag = v; }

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

  std::uint64_t bitmap() const { return f_.bitmap; }
  void bitmapIs(std::uint64_t v) { f_.bitmap = v; }
  std::uint64_t learningBitmap() const { return f_.learningBitmap; }
  void learningBitmapIs(std::uint64_t v) { f_.learningBitmap = v; }

  // Clears the software bookkeeping: flag bits 5 to 7 and both module bitmaps.
  void maskOutMetaData() {
    f_.flag &= metaDataKeptMask;
    f_.bitmap = 0;
    f_.learningBitmap = 0;
  }

  // By name: every stored attribute and flag bit (`key` read only), the key's parts `macaddr` and `vlanId`
  // (read only), and the operation `maskOutMetaData` (no arguments).
  KELDAL2_REFLECTED_VALUE(MacEntry, "KeldaL2::MacEntry")

  bool operator==(MacEntry const& o) const { return key_ == o.key_ && f_ == o.f_ && intfId_ == o.intfId_; }
  bool operator!=(MacEntry const& o) const { return !(*this == o); }

 private:
  std::uint8_t bit(std::uint16_t mask) const { return (f_.flag & mask) != 0 ? 1 : 0; }
  void bitIs(std::uint16_t mask, std::uint8_t v) {
    f_.flag = std::uint16_t((v & 1) != 0 ? (f_.flag | mask) : (f_.flag & ~mask));
  }

  Bridging::MacVlanPair key_;
  Nexo::IntfId intfId_;
  Fields f_;
};

// "Value('KeldaL2::MacEntry', ** {'key': ..., 'intfId': ..., ..., 'learningBitmap': 0})"
Qit::String8 valueToStrep(MacEntry const& v);
std::ostream& operator<<(std::ostream& os, MacEntry const& v);

}  // namespace KeldaL2
