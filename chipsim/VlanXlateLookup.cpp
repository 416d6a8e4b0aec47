/*
 * Classifies an arriving frame from its port or trunk and its VLAN: the VLAN it continues in and,
 * where one applies, its VFI and source virtual port. The lookup hashes a key and compares it with
 * the candidate slots of the translation table; the full classification builds on that result,
 * then consults the VFI and source virtual port tables for membership and learn flags. The
 * constructor resolves the table regions once, while entries are read from the chip on each call.
 */
#include "chipsim/VlanXlateLookup.h"

#include <array>

#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/MultiHash.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateHashKey.h"

namespace ChipSim {

VlanXlateLookup::VlanXlateLookup(Chip const& chip)
    : chip_(chip),
      table_(chip.memory("vlanXlate")),
      vfi_(chip.memory("vfi")),
      sourceVp_(chip.memory("sourceVp")),
      chipType_(0) {
  if (table_ != nullptr) chipType_ = KeldaCentral::getChipType(chip.chipModel());
  // A region wider than maxEntryWords is treated as absent, because held and ingress read entries
  // into scratch arrays of that size.
  if (table_ != nullptr && table_->entryWords > maxEntryWords) table_ = nullptr;
  if (vfi_ != nullptr && vfi_->entryWords > maxEntryWords) vfi_ = nullptr;
  if (sourceVp_ != nullptr && sourceVp_->entryWords > maxEntryWords) sourceVp_ = nullptr;
}

std::optional<VlanXlateLookup::Hit> VlanXlateLookup::lookup(std::uint32_t port, std::int32_t trunk,
                                                            std::uint16_t vlan) const {
  // The port limit applies only without a trunk, since the port key takes eight bits; port 300 is
  // refused alone but accepted with trunk 5.
  if (table_ == nullptr || vlan == 0 || vlan > 4095 || (trunk < 0 && port > 0xff) || trunk > 0x3ff) {
    return std::nullopt;
  }
  auto const type = static_cast<ChipType_>(chipType_);
  std::uint64_t const key = trunk >= 0
                                ? KeldaL2::vlanXlateTrunkKey(type, static_cast<std::uint16_t>(trunk), vlan)
                                : KeldaL2::vlanXlatePortKey(type, static_cast<std::uint8_t>(chip_.modId()),
                                                            static_cast<std::uint8_t>(port), vlan);
  KeldaL2::VlanXlateHashInput const in = KeldaL2::vlanXlateHashInput(chip_.chipModel(), key);
  std::uint16_t const crc16 = KeldaCentral::getCrc16(in.buf.data(), in.bits);
  std::uint32_t const crc32 = KeldaCentral::getCrc32(in.buf.data(), in.bits);
  std::optional<Hit> hit;
  forEachSlot(chip_, *table_, crc16, crc32, [&](std::uint32_t id, std::uint8_t* bytes, std::uint16_t len) {
    if (!KeldaL2::VlanXlateEntry::isVlanXlateEntry(type, bytes, len, 0)) return false;
    KeldaL2::VlanXlateEntry const e(type, bytes, len, true, 0);
    if (e.key() != key) return false;
    Hit h{id, e.vlanActionValid() != 0, e.newOvid(), e.sourceVp()};
    // A matching entry with neither a VLAN action nor a source virtual port leaves the result
    // empty, so ingress treats it as a miss and tries the source trunk map.
    if (h.vlanAction || h.sourceVp != 0) hit = h;
    return true;
  });
  return hit;
}

// Gives the same VLAN as ingress without the VFI work: an untagged frame on a port with default
// VLAN 10, translated from 10 to 200, yields 200.
std::uint16_t VlanXlateLookup::ingressVlan(std::uint32_t port, std::int32_t trunk, std::uint16_t vlan) const {
  if (vlan == 0) vlan = chip_.portVlan(port);
  std::optional<Hit> const hit = lookup(port, trunk, vlan);
  return hit && hit->vlanAction ? hit->newOvid : vlan;
}

// An entry counts as held when at least one of its words is nonzero; an absent region or an index
// past its end counts as not held.
bool VlanXlateLookup::held(MemoryRegion const* region, std::uint32_t index) const {
  if (region == nullptr || index >= region->entries) return false;
  std::array<std::uint32_t, maxEntryWords> scratch{};
  std::uint32_t const* words = chip_.entryWords(*region, index, scratch.data());
  if (words == nullptr) return false;
  for (std::uint32_t i = 0; i < region->entryWords; ++i)
    if (words[i] != 0) return true;
  return false;
}

VlanXlateLookup::Ingress VlanXlateLookup::ingress(std::uint32_t port, std::int32_t trunk,
                                                  std::uint16_t vlan) const {
  Ingress in;
  // An untagged frame is in its port's default VLAN from here on, as a tagged one of that VLAN would be.
  if (vlan == 0) vlan = chip_.portVlan(port);
  std::optional<Hit> const hit = lookup(port, trunk, vlan);
  in.vlan = hit && hit->vlanAction ? hit->newOvid : vlan;
  // Without a hit the port's source trunk map gives the source virtual port, when it holds a valid one.
  std::uint32_t svp = hit ? hit->sourceVp : 0;
  if (!hit) {
    Chip::SourceTrunkMapEntry const map = chip_.sourceTrunkMap(port);
    if (map.valid) svp = map.index;
  }
  // The VFI table is indexed by the translated VLAN. A hit that only changes the VLAN has svp 0
  // and ends here, without consulting the trunk map.
  if (svp == 0 || svp > 0xffff || !held(vfi_, in.vlan)) return in;
  in.vfi = true;
  in.svp = static_cast<std::uint16_t>(svp);
  if (!held(sourceVp_, in.svp)) return in;  // an SVP the chip holds nothing for learns nothing
  std::array<std::uint32_t, maxEntryWords> scratch{};
  std::uint32_t const* words = chip_.entryWords(*sourceVp_, in.svp, scratch.data());
  // The decoder takes mutable bytes, so the words are copied; held has already established that
  // the region, index and pointer are usable.
  std::array<std::uint32_t, maxEntryWords> w{};
  std::copy(words, words + sourceVp_->entryWords, w.begin());
  auto const type = static_cast<ChipType_>(chipType_);
  std::uint16_t const len = static_cast<std::uint16_t>(4 * sourceVp_->entryWords);
  auto* const bytes = reinterpret_cast<std::uint8_t*>(w.data());
  if (!KeldaL2::SourceVpEntry::isSourceVpEntry(type, bytes, len, 0)) return in;
  KeldaL2::SourceVpEntry const e(type, bytes, len, true, 0);
  in.cmlNew = e.cmlFlagsNew();
  in.cmlMove = e.cmlFlagsMove();
  return in;
}

}  // namespace ChipSim
