// The simulated chip's ingress VLAN translation: the lookup of a frame's (source, VLAN) in the chip's
// VLAN_XLATE table, as the ingress pipeline makes it before forwarding and learning.
//
// The frame's outer-VLAN key (key type 4: this chip's module and the ingress port, or the trunk the port is
// a member of) is hashed as the ingress VLAN translation manager hashes it (KeldaL2::vlanXlateHashInput and
// the central library's CRCs), and looked for in the key's bucket of each bank (KeldaCentral::multiHashBucket
// under the chip's bank hash selects, bank 0 first), way by way; the multi-hash service places keys through
// the same functions, so the chip finds an entry where the service put it. A valid entry with the key and
// its VLAN action valid gives the frame its new outer VLAN. A chip without a VLAN_XLATE table translates
// nothing.
//
// An untagged frame (VLAN 0) is first given its port's default VLAN (Chip::portVlan), then looked up as a
// frame of that VLAN. The same hit classifies the frame (ingress()): an entry carrying a source virtual port
// (its sourceVp not 0: the edges' entries, and on chips forwarding through VFIs every entry of an interface's
// virtual port) puts a frame whose VLAN (after the translation) has a VFI (the VFI table's entry of that
// number: a VLAN's VFI is the VFI of its id) into that VFI with that source virtual port; the port's
// SOURCE_VP entry gives the learning actions (its CML bits for a new source and for a moved one). A frame
// that hits no entry takes its port's source trunk map entry instead, when that holds a valid source virtual
// port (an untagged member of a bridged VLAN, or of a LAG in one: the chip layer writes it as the agent
// asks). Any other frame is forwarded and learned by its VLAN.
//
// Borrows the chip, which must outlive it; keeps no state but where the tables are.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "KeldaCentral/MultiHash.h"
#include "chipsim/Chip.h"

namespace ChipSim {

class VlanXlateLookup {
 public:
  // The table's geometry and the hash select of each bank, as the ingress manager sets up its tables.
  static constexpr std::uint32_t banks = 2;
  static constexpr std::uint32_t buckets = 2048;
  static constexpr std::uint32_t ways = 4;
  static constexpr std::uint32_t bankHashSelect[banks] = {2, 1};

  explicit VlanXlateLookup(Chip const& chip);

  // Offers `visit(entryId, bytes, len)` each readable slot of `table` a key of these CRCs may sit in, bank 0
  // first and way by way, until it returns true; the egress lookup of EGR_VLAN_XLATE walks the same slots.
  static constexpr std::uint32_t maxEntryWords = 8;
  template <class Visit>
  static void forEachSlot(Chip const& chip, MemoryRegion const& table, std::uint16_t crc16,
                          std::uint32_t crc32, Visit visit);

  struct Hit {
    std::uint32_t entryId = 0;
    bool vlanAction = false;
    std::uint16_t newOvid = 0;
    std::uint16_t sourceVp = 0;  // 0: none
  };
  // A frame as the ingress pipeline classifies it.
  struct Ingress {
    std::uint16_t vlan = 0;  // the VLAN it is forwarded in, or its VFI
    bool vfi = false;        // classified into the VFI `vlan`, from the source virtual port `svp`
    std::uint16_t svp = 0;
    std::uint8_t cmlNew = 0;   // the SOURCE_VP entry's CML bits for a new source
    std::uint8_t cmlMove = 0;  // and for a known source arriving from another virtual port
    // The CML bit that lets the chip learn (hardware learning).
    static constexpr std::uint8_t cmlHwLearn = 8;
    bool learnsNew() const { return (cmlNew & cmlHwLearn) != 0; }
    bool learnsMove() const { return (cmlMove & cmlHwLearn) != 0; }
  };
  // The entry a frame of `vlan` arriving on `port` (a member of `trunk`, or -1) hits, if any.
  std::optional<Hit> lookup(std::uint32_t port, std::int32_t trunk, std::uint16_t vlan) const;
  // The VLAN the frame is forwarded and learned in: the hit's new outer VLAN, else its own.
  std::uint16_t ingressVlan(std::uint32_t port, std::int32_t trunk, std::uint16_t vlan) const;
  // The frame's classification: its VLAN and, where the hit gives it a source virtual port and that VLAN a
  // VFI, its VFI and source virtual port.
  Ingress ingress(std::uint32_t port, std::int32_t trunk, std::uint16_t vlan) const;

 private:
  // Whether entry `index` of `region` (null: the chip has no such table) holds anything.
  bool held(MemoryRegion const* region, std::uint32_t index) const;

  Chip const& chip_;
  MemoryRegion const* table_;
  MemoryRegion const* vfi_;
  MemoryRegion const* sourceVp_;
  std::uint32_t chipType_;
};

template <class Visit>
void VlanXlateLookup::forEachSlot(Chip const& chip, MemoryRegion const& table, std::uint16_t crc16,
                                  std::uint32_t crc32, Visit visit) {
  std::uint16_t const len = static_cast<std::uint16_t>(4 * table.entryWords);
  for (std::uint32_t bank = 0; bank < banks; ++bank) {
    std::uint32_t const bucket = KeldaCentral::multiHashBucket(bankHashSelect[bank], crc16, crc32, buckets);
    for (std::uint32_t way = 0; way < ways; ++way) {
      std::uint32_t const id = KeldaCentral::multiHashEntryId(bank, bucket, way, buckets, ways);
      if (id >= table.entries) continue;
      std::array<std::uint32_t, maxEntryWords> scratch{};
      std::uint32_t const* words = chip.entryWords(table, id, scratch.data());
      if (words == nullptr) continue;
      std::array<std::uint32_t, maxEntryWords> w{};
      std::copy(words, words + table.entryWords, w.begin());
      if (visit(id, reinterpret_cast<std::uint8_t*>(w.data()), len)) return;
    }
  }
}

}  // namespace ChipSim
