#include "chipsim/VlanXlateLookup.h"

#include <array>

#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/MultiHash.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateHashKey.h"

namespace ChipSim {

VlanXlateLookup::VlanXlateLookup(Chip const& chip)
    : chip_(chip), table_(chip.memory("vlanXlate")), chipType_(0) {
  if (table_ != nullptr) chipType_ = KeldaCentral::getChipType(chip.chipModel());
  if (table_ != nullptr && table_->entryWords > maxEntryWords) table_ = nullptr;
}

std::optional<VlanXlateLookup::Hit> VlanXlateLookup::lookup(std::uint32_t port, std::int32_t trunk,
                                                            std::uint16_t vlan) const {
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
    if (e.vlanActionValid() != 0) hit = Hit{id, e.newOvid()};
    return true;
  });
  return hit;
}

std::uint16_t VlanXlateLookup::ingressVlan(std::uint32_t port, std::int32_t trunk, std::uint16_t vlan) const {
  std::optional<Hit> const hit = lookup(port, trunk, vlan);
  return hit ? hit->newOvid : vlan;
}

}  // namespace ChipSim
