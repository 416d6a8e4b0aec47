// The simulated chip's egress VLAN translation: the lookup of a leaving frame's (port group or destination
// virtual port, VLAN) in the chip's EGR_VLAN_XLATE table, as the egress pipeline makes it before the frame
// goes out.
//
// The frame's key (the egress keys of chip/KeldaL2EgrVlanXlateHashKey.h: a port-group key of the port's
// group, or of its port number on a chip without port groups, with the frame's outer and inner VLAN; or a
// destination-virtual-port key) is hashed as the egress VLAN translation manager hashes it
// (KeldaL2::egrVlanXlateHashInput with the model's key shift, and the central library's CRCs), and looked for
// in the key's bucket of each bank (KeldaCentral::multiHashBucket under the bank hash selects of the VLAN
// translation tables, bank 0 first), way by way; the multi-hash service places keys through the same
// functions, so the chip finds an entry where the service put it. A valid entry with the key gives the frame
// the entry's new outer VLAN (and, for a destination-virtual-port entry, its new inner VLAN). A chip without
// an EGR_VLAN_XLATE table, or of a model without an egress key, translates nothing.
//
// The port groups stand for the chip's per-port egress group setting, which the chip layer programs from the
// published port groups ("hardware/kelda/feature/vlanxlate/egrPortToPgId"): `portGroupIs(port, id)`; on a
// chip with port groups a port without one hits no port-group entry.
//
// Borrows the chip, which must outlive it; keeps the port groups and where the table is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "chipsim/Chip.h"

namespace ChipSim {

class EgrVlanXlateLookup {
 public:
  EgrVlanXlateLookup(Chip const& chip, bool portGroups);

  struct Hit {
    std::uint32_t entryId = 0;
    std::uint16_t newOvid = 0;
    std::uint16_t newIvid = 0;
    std::uint8_t tagActionProfilePtr = 0;
  };
  // The port's egress group (0: none).
  void portGroupIs(std::uint32_t port, std::uint8_t group);
  // The port-group entry a frame of (`ovid`, `ivid`; 0: no inner tag) leaving `port` hits, if any.
  std::optional<Hit> lookupPort(std::uint32_t port, std::uint16_t ovid, std::uint16_t ivid = 0) const;
  // The destination-virtual-port entry a frame of `ovid` to `dvp` hits, if any.
  std::optional<Hit> lookupDvp(std::uint32_t dvp, std::uint16_t ovid) const;
  // The outer VLAN a frame of `vlan` leaves `port` in: the hit's new outer VLAN, else its own.
  std::uint16_t egressVlan(std::uint32_t port, std::uint16_t vlan) const;

 private:
  std::optional<Hit> find(std::uint64_t key) const;

  Chip const& chip_;
  MemoryRegion const* table_;
  std::uint32_t chipType_ = 0;
  int keyShift_ = -1;
  bool portGroups_;
  std::map<std::uint32_t, std::uint8_t> groups_;
};

}  // namespace ChipSim
