// KeldaL2::L2EntryFields and L2EntryOwnBits: one MAC entry as the L2 entry encoder writes it into an insert's
// image (mac/KeldaL2xConversionUtil.h), handed from the insert command through its programmer to the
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

// The bits of an insert's entry that depend on the programming module (its programmer's choice, as
// setEntryCommonFields makes it): the local-SA bit, or the module id of a CPU port entry, written only where
// the entry's destination type reads 0 after the pack (-1: none).
struct L2EntryOwnBits {
  bool localSa = false;
  std::int32_t cpuModule = -1;
};

}  // namespace KeldaL2
