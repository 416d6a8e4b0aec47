// KeldaL2::L2EntryFields and L2EntryOwnBits: one MAC entry as the L2 entry encoder writes it into an insert's
// image (types/KeldaL2xConversionUtil.h), handed from the insert command through its programmer to the
// encoder by reference.
#pragma once

#include <cstdint>

#include "KeldaCentral/KeldaPortTypes.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

// populateL2Entry's arguments after the image: key, entry type, destination, class id.
struct L2EntryFields {
  Nexo::EthAddr mac;
  std::uint32_t vlanId = 0;
  Bridging::EntryType entryType = Bridging::learnedDynamicMac;
  std::int64_t mcId = -1;
  std::uint32_t classId = 0;
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId sp;
  KeldaCentral::KeldaLag lag;
  VxlanInfo vxlInfo;
};

// The entry a delete writes: its key, with the fixed "none" destination (multicast id -1, class id 0, port
// 64/1023, no LAG); only the key matters to the chip.
inline L2EntryFields deleteEntryFields(Nexo::EthAddr const& mac, std::uint32_t vlanId,
                                       Bridging::EntryType entryType, VxlanInfo vxlInfo = VxlanInfo()) {
  return {mac,
          vlanId,
          entryType,
          -1,
          0,
          PortType::fpPort,
          KeldaCentral::KeldaPortId(64, 1023),
          KeldaCentral::KeldaLag(-1),
          vxlInfo};
}

// The bits of an insert's entry that depend on the programming module (its programmer's choice, as
// setEntryCommonFields makes it): the local-SA bit, or the module id of a CPU port entry, written only where
// the entry's destination type reads 0 after the pack, or neither. One word, so that it moves from the
// programmer through the command to the encoder in a register: two fields stored apart and then loaded
// as one word make the load wait until both stores have retired.
class L2EntryOwnBits {
 public:
  constexpr L2EntryOwnBits() = default;  // neither
  static constexpr L2EntryOwnBits localSaBit() { return L2EntryOwnBits(kLocalSa); }
  static constexpr L2EntryOwnBits cpuModuleId(std::uint16_t module) { return L2EntryOwnBits(module); }
  // A programmer's answer where it does not choose the bits ahead of its own fill (insertOwnBits).
  static constexpr L2EntryOwnBits unknown() { return L2EntryOwnBits(kUnknown); }

  constexpr bool known() const { return word_ != kUnknown; }
  constexpr bool localSa() const { return word_ == kLocalSa; }
  // The CPU port entry's module id, or -1.
  constexpr std::int32_t cpuModule() const { return word_ >= 0 ? word_ : -1; }
  constexpr bool operator==(L2EntryOwnBits const&) const = default;

 private:
  constexpr explicit L2EntryOwnBits(std::int32_t word) : word_(word) {}
  static constexpr std::int32_t kNeither = -1;
  static constexpr std::int32_t kLocalSa = -2;
  static constexpr std::int32_t kUnknown = -3;
  std::int32_t word_ = kNeither;  // a module id (0 up), or one of the three above
};

// The bits module `me` writes into an entry of any destination but a trunk (whose bits depend on the LAG's
// members): a CPU port entry's module id, the local-SA bit for the module's own front-panel port and for a
// VXLAN port, else neither.
inline L2EntryOwnBits moduleOwnBits(std::uint16_t me, PortType portType,
                                    KeldaCentral::KeldaPortId const& sp) {
  switch (portType) {
    case PortType::cpuPort:
      return L2EntryOwnBits::cpuModuleId(me);
    case PortType::fpPort:
      return sp.module == me ? L2EntryOwnBits::localSaBit() : L2EntryOwnBits();
    case PortType::vxlanPort:
      return L2EntryOwnBits::localSaBit();
    default:
      return L2EntryOwnBits();
  }
}

}  // namespace KeldaL2
