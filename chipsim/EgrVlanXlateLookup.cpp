/*
 * Turns a leaving frame's port or virtual port and its VLANs into a 64-bit key and searches the
 * egress translation table for an entry holding that key. Both keyed lookups check their ranges
 * first and then share one search, which hashes the key twice and tries the slots the hashes
 * choose. The constructor settles whether the chip can translate at all: a null table pointer
 * afterwards makes every lookup miss, so the search itself dereferences it unchecked.
 */
#include "chipsim/EgrVlanXlateLookup.h"

#include <algorithm>
#include <array>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/MultiHash.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateHashKey.h"
#include "chipsim/VlanXlateLookup.h"

namespace ChipSim {

EgrVlanXlateLookup::EgrVlanXlateLookup(Chip const& chip, bool portGroups)
    : chip_(chip), table_(chip.memory("egrVlanXlate")), portGroups_(portGroups) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chip.chipModel());
  if (row == nullptr || row->egrVlanXlateKeyShift < 0) table_ = nullptr;
  if (table_ != nullptr && table_->entryWords > VlanXlateLookup::maxEntryWords) table_ = nullptr;
  if (table_ != nullptr) {
    chipType_ = KeldaCentral::getChipType(chip.chipModel());
    keyShift_ = row->egrVlanXlateKeyShift;
  }
}

void EgrVlanXlateLookup::portGroupIs(std::uint32_t port, std::uint8_t group) {
  // Group 0 is erased rather than stored, so that lookupPort misses for such a port instead of
  // searching under group 0.
  if (group == 0) {
    groups_.erase(port);
  } else {
    groups_[port] = group;
  }
}

std::optional<EgrVlanXlateLookup::Hit> EgrVlanXlateLookup::lookupPort(std::uint32_t port, std::uint16_t ovid,
                                                                      std::uint16_t ivid) const {
  if (table_ == nullptr || ovid == 0 || ovid > 4095 || ivid > 4095) return std::nullopt;
  std::uint32_t field = port;
  if (portGroups_) {
    auto const it = groups_.find(port);
    if (it == groups_.end()) return std::nullopt;
    field = it->second;
  }
  // The port field is 7 bits wide on every chip type but 2 (8 bits).
  if (field > (chipType_ == 2 ? 0xffu : 0x7fu)) return std::nullopt;
  auto const type = static_cast<ChipType_>(chipType_);
  return find(KeldaL2::egrVlanXlatePortGroupKey(type, static_cast<std::uint8_t>(field), ovid, ivid));
}

std::optional<EgrVlanXlateLookup::Hit> EgrVlanXlateLookup::lookupDvp(std::uint32_t dvp,
                                                                     std::uint16_t ovid) const {
  if (table_ == nullptr || ovid == 0 || ovid > 4095 || dvp > 0x3fff) return std::nullopt;
  auto const type = static_cast<ChipType_>(chipType_);
  return find(KeldaL2::egrVlanXlateDvpKey(type, static_cast<std::uint16_t>(dvp), ovid));
}

std::uint16_t EgrVlanXlateLookup::egressVlan(std::uint32_t port, std::uint16_t vlan) const {
  // The inner VLAN defaults to 0 here. A VLAN of 0 or above 4095 misses and comes back unchanged.
  std::optional<Hit> const hit = lookupPort(port, vlan);
  return hit ? hit->newOvid : vlan;
}

std::optional<EgrVlanXlateLookup::Hit> EgrVlanXlateLookup::find(std::uint64_t key) const {
  auto const type = static_cast<ChipType_>(chipType_);
  KeldaL2::EgrVlanXlateHashInput const in =
      KeldaL2::egrVlanXlateHashInput(chip_.chipModel(), static_cast<std::uint32_t>(keyShift_), key);
  std::uint16_t const crc16 = KeldaCentral::getCrc16(in.buf.data(), in.bits);
  std::uint32_t const crc32 = KeldaCentral::getCrc32(in.buf.data(), in.bits);
  std::optional<Hit> hit;
  VlanXlateLookup::forEachSlot(
      chip_, *table_, crc16, crc32, [&](std::uint32_t id, std::uint8_t* bytes, std::uint16_t len) {
        if (!KeldaL2::EgrVlanXlateEntry::isEgrVlanXlateEntry(type, bytes, len, 0)) return false;
        KeldaL2::EgrVlanXlateEntry const e(type, bytes, len, true, 0);
        // Different keys can share a bucket, so the stored key is compared whole.
        if (e.key() != key) return false;
        // Only a virtual-port entry passes on a new inner VLAN; a port-group hit reports 0.
        hit = Hit{id, e.newOvid(),
                  e.entryType() == KeldaL2::egrVlanXlateDvpCode ? e.newIvid() : std::uint16_t(0),
                  e.tagActionProfilePtr()};
        return true;
      });
  return hit;
}

}  // namespace ChipSim
