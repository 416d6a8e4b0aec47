// The central chip library's chip attributes: what the chips of this system can do.
//
// `keldaAttributes()` is the process-wide record. Its `aggrChip()` (also `aggrChipAttributes()`) is the
// aggregate of all chips of the system (does the system forward through VFIs, support VXLAN, VLAN
// translation, sub-interfaces, flex counters); `chip(chipInfo)` is the record of one chip, found by
// `ChipInfo` equality (VXLAN support of that chip, its VLAN translation table, its S-channel header version,
// its ports per chip, its egress port groups). A chip without a record of its own reads as a record with
// every flag clear and every number 0, so a lookup never fails. Besides the chip records the record holds
// system-wide flags (the recirculation channel).
//
// On a real switch the host derives all of this from the chips found; here a test or a scenario sets it
// (`aggrChip()->vxlanSupportedIs(true)`, `chipIs(info)->hverIs(4)`) and `reset()` clears it again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "KeldaCentral/ChipInfo.h"

namespace KeldaCentral {

class ChipAttributes {
 public:
  // The chips forward VXLAN traffic through virtual forwarding instances.
  bool vfiForwarding() const { return vfiForwarding_; }
  void vfiForwardingIs(bool v) { vfiForwarding_ = v; }
  bool vxlanSupported() const { return vxlanSupported_; }
  void vxlanSupportedIs(bool v) { vxlanSupported_ = v; }
  bool vlanXlateSupported() const { return vlanXlateSupported_; }
  void vlanXlateSupportedIs(bool v) { vlanXlateSupported_ = v; }
  // The chip has the VLAN translation tables the agent programs and downloads.
  bool vlanXlateTable() const { return vlanXlateTable_; }
  void vlanXlateTableIs(bool v) { vlanXlateTable_ = v; }
  // The VLAN_XLATE table is also downloaded through its ECC view (chips that have one).
  bool vlanXlateEccView() const { return vlanXlateEccView_; }
  void vlanXlateEccViewIs(bool v) { vlanXlateEccView_ = v; }
  bool subIntfSupported() const { return subIntfSupported_; }
  void subIntfSupportedIs(bool v) { subIntfSupported_ = v; }
  bool flexCounterSupported() const { return flexCounterSupported_; }
  void flexCounterSupportedIs(bool v) { flexCounterSupported_ = v; }
  // The S-channel message header version of the chip.
  std::uint8_t hver() const { return hver_; }
  void hverIs(std::uint8_t v) { hver_ = v; }
  std::uint32_t portsPerChip() const { return portsPerChip_; }
  void portsPerChipIs(std::uint32_t v) { portsPerChip_ = v; }
  // The chip keys its egress port translations by port group (a small id per port of a module) rather
  // than by port number, with ids 1 to `portGroupLimit` (an 8-bit number).
  bool portGroups() const { return portGroups_; }
  void portGroupsIs(bool v) { portGroups_ = v; }
  std::uint8_t portGroupLimit() const { return portGroupLimit_; }
  void portGroupLimitIs(std::uint8_t v) { portGroupLimit_ = v; }

 private:
  bool vfiForwarding_ = false;
  bool vxlanSupported_ = false;
  bool vlanXlateSupported_ = false;
  bool vlanXlateTable_ = false;
  bool vlanXlateEccView_ = false;
  bool subIntfSupported_ = false;
  bool flexCounterSupported_ = false;
  std::uint8_t hver_ = 0;
  std::uint32_t portsPerChip_ = 0;
  bool portGroups_ = false;
  std::uint8_t portGroupLimit_ = 0;
};

class KeldaAttributes {
 public:
  constexpr KeldaAttributes() = default;

  ChipAttributes* aggrChip() { return &aggr_; }
  ChipAttributes const* aggrChip() const { return &aggr_; }
  ChipAttributes* aggrChipAttributes() { return &aggr_; }
  ChipAttributes const* aggrChipAttributes() const { return &aggr_; }

  // The record of one chip; a chip without one reads as the all-clear record.
  ChipAttributes const* chip(ChipInfo const& info) const;
  // Whether the chip has a record of its own.
  bool hasChip(ChipInfo const& info) const;
  // The chip's own record, null when it has none (one walk of the list where `hasChip` and `chip` take two).
  ChipAttributes const* ownChip(ChipInfo const& info) const;
  // The record of one chip, made when missing (tests, scenarios).
  ChipAttributes* chipIs(ChipInfo const& info);
  void chipDel(ChipInfo const& info);
  // Counts the changes to the set of chip records (a record made or removed, every record dropped): a
  // record `ownChip` found stays the chip's record, at the same address, while the count stays.
  std::uint64_t chipRecordChanges() const { return chipRecordChanges_; }

  // The system has a recirculation channel configured for VXLAN routing.
  bool recircSupported() const { return recircSupported_; }
  void recircSupportedIs(bool v) { recircSupported_ = v; }

  // Every flag clear, every number 0, no chip record.
  void reset();

 private:
  ChipAttributes aggr_;
  ChipAttributes none_;
  std::vector<std::pair<ChipInfo, std::unique_ptr<ChipAttributes>>> chips_;
  std::uint64_t chipRecordChanges_ = 0;
  bool recircSupported_ = false;
};

namespace detail {
// The process-wide record, initialized before any code runs (no guard is tested on the way to it).
extern constinit KeldaAttributes keldaAttributes;
}  // namespace detail

// Inline: the hot roads ask for it on every command they build.
inline KeldaAttributes* keldaAttributes() { return &detail::keldaAttributes; }

}  // namespace KeldaCentral
