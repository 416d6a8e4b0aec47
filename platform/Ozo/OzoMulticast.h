// The forwarding library's chip-independent multicast support, as far as a chip family plugs into it.
//
// Role: the library keeps multicast membership and asks a chip family, through the plug-ins declared
// here, to make hardware groups for port bitmaps, to write them and to publish multicast MAC entries.
// A chip family derives its group manager from `Ozo::MulticastHelper` and supplies the mapper, the
// platform helper, the data factory and the group and entry objects.
//
//   OzoTypes::BitmapPosition       one port of the switch-wide port bitmap: bitmap index, bit, invalid flag
//   OzoTypes::Bitmap               the switch-wide port bitmap: up to 32 unit bitmaps of 160 bits and the
//                                  number of unit bitmaps in use; a value (compared, hashed, printed)
//   OzoTypes::IntfToBitmapPosition the chip family's mapper from interfaces to positions, which also gives
//                                  every switch unit (module) its bitmap index (`unitIdToBmpIndex`)
//   Ozo::MulticastPlatformHelper   the chip family's platform hooks (`hwInit`, and `handleVerify`, the
//                                  hardware check of one multicast MAC entry the snooping machinery asks for)
//   Ozo::HardwareL2MulticastBitmap one hardware group: its port bitmap and its group id (`groupIndex`)
//   Ozo::HardwareL2MulticastEntry  one multicast MAC and VLAN of a virtual group, with its hardware group
//   Ozo::MulticastDataFactory      makes the chip family's group and entry objects
//   Ozo::MulticastOverflow         the process-wide record of the flood group (`floodBitmap`)
//   Ozo::MulticastHelper           the base of a chip family's group manager (an entity)
//
// This stand-in keeps what the chip family's code relies on: the values, the hooks and the order in which
// they are handed over. The library's own membership logic is not in this host; `reviewOverflowedGroups`
// only counts its calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoParityEvent.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Records/Nexo.h"

namespace OzoTypes {

struct BitmapPosition {
  static constexpr std::uint32_t bitPosMax = 159;
  std::uint32_t bitmapIndex = 0;
  std::uint32_t bitPos = 0;
  bool invalid = true;
  friend bool operator==(BitmapPosition const&, BitmapPosition const&) = default;
};
// Text form: "bitmapIndex 1 bitPos 5", and " invalid" after the numbers of an invalid position.
inline std::string valueToStrep(BitmapPosition const& p) {
  return "bitmapIndex " + std::to_string(p.bitmapIndex) + " bitPos " + std::to_string(p.bitPos) +
         (p.invalid ? " invalid" : "");
}

class Bitmap {
 public:
  static constexpr std::uint32_t maxUnits = 32;

  // Unit `index` (0 to 31; the range error "BitmapIndex::value < 0 or > BitmapIndex::max not allowed"
  // otherwise); a unit beyond those in use reads empty.
  Kest::PerUnitBitmap const& unit(std::uint32_t index) const;
  // Replaces unit `index` and raises the number in use to cover it.
  void unitIs(std::uint32_t index, Kest::PerUnitBitmap const& bmp);
  std::uint32_t numUnits() const { return numUnits_; }

  bool bit(BitmapPosition const& pos) const;
  // Sets or clears the bit at `pos`; setting raises the number in use to cover its unit.
  void bitSet(BitmapPosition const& pos);
  void bitClear(BitmapPosition const& pos);
  // Clears every bit that `other` holds; the number of units in use stays.
  void bitmapAndNot(Bitmap const& other);
  bool empty() const;

  // The text form: the units in use, "{index: word4-word3-word2-word1-word0, ...}" in hexadecimal, empty
  // units left out.
  std::string stringValue() const;
  std::size_t qitHash() const;

  friend bool operator==(Bitmap const& a, Bitmap const& b);

 private:
  std::array<Kest::PerUnitBitmap, maxUnits> units_{};
  std::uint32_t numUnits_ = 0;
};
// Text form: the units in use, each by its index and its five words ("{0: 0-0-0-0-10}"); "{}" when none.
std::string valueToStrep(Bitmap const& b);

std::ostream& operator<<(std::ostream& os, Bitmap const& b);

// The name of attribute `id` of `obj` from its type record's member table, "" for an id the record does not
// name: the framework's answer, which the plug-in bases below give unless a plug-in names its own.
Qit::String8 attributeNameOf(Qit::PtrInterface const& obj, Qit::AttributeId id);

class IntfToBitmapPosition : public Qit::PtrInterface {
 public:
  // The name of attribute `id` (the framework's answer by default; a plug-in names its own).
  virtual Qit::String8 attributeString(Qit::AttributeId id) const { return attributeNameOf(*this, id); }
  virtual BitmapPosition intfToBitmapPosition(Nexo::IntfId const& intf) const = 0;

  // The bitmap index of a switch unit, none until `unitIdToBmpIndexIs` gave it one. Indexes are handed
  // out 0 upwards in the order units ask; a unit keeps its index.
  std::optional<std::uint32_t> unitIdToBmpIndex(KeldaCentral::ModId unitId) const;
  std::uint32_t unitIdToBmpIndexIs(KeldaCentral::ModId unitId);

 private:
  std::map<std::uint16_t, std::uint32_t> unitIdToBmpIndex_;
};

}  // namespace OzoTypes

namespace Ozo {

using OzoTypes::attributeNameOf;
using OzoTypes::Bitmap;

class HardwareL2MulticastEntry;
class IgmpSnoopingEthGroupSm;

class MulticastPlatformHelper : public Qit::PtrInterface {
 public:
  virtual void hwInit() {}
  // Checks `entry` against the hardware on behalf of the snooping group machine `igmpSnoop` (virtual group
  // `vg`, desired ports `dhp`); failures go to the verification record, the result is whether the check ran.
  virtual bool handleVerify(Qit::Ptr<IgmpSnoopingEthGroupSm> const& igmpSnoop, std::int64_t const& vg,
                            Qit::Ptr<HardwareL2MulticastEntry> const& entry, Bitmap const& dhp) {
    (void)igmpSnoop;
    (void)vg;
    (void)entry;
    (void)dhp;
    return true;
  }
};

class HardwareL2MulticastBitmap : public Qit::PtrInterface {
 public:
  explicit HardwareL2MulticastBitmap(Bitmap const& hardwareShadow) : hardwareShadow_(hardwareShadow) {}
  // The name of attribute `id` (the framework's answer by default; a plug-in names its own).
  virtual Qit::String8 attributeString(Qit::AttributeId id) const { return attributeNameOf(*this, id); }

  // The group's port bitmap, the one written to the chips.
  Bitmap const& hardwareShadow() const { return hardwareShadow_; }
  Bitmap const& bitmap() const { return hardwareShadow_; }
  // The group id; -1 until one is given, and when the table was full.
  std::int64_t groupIndex() const { return groupIndex_; }
  void groupIndexIs(std::int64_t index) { groupIndex_ = index; }

  // The chip family's hooks: take an id, write the group, release the group when it dies.
  virtual void createL2MulticastEntry() = 0;
  virtual void writeGroupsToHardware(std::uint32_t vlanId) = 0;
  virtual void prepareToDie() = 0;

 private:
  Bitmap const hardwareShadow_;
  std::int64_t groupIndex_ = -1;
};

class MulticastHelper;

// One multicast MAC and VLAN of a virtual group (`key`), with the hardware group it forwards to.
class HardwareL2MulticastEntry : public Qit::PtrInterface {
 public:
  HardwareL2MulticastEntry(std::int64_t key, MulticastHelper* mcastHelper)
      : key_(key), mcastHelper_(mcastHelper) {}
  // The name of attribute `id` (the framework's answer by default; a plug-in names its own).
  virtual Qit::String8 attributeString(Qit::AttributeId id) const { return attributeNameOf(*this, id); }

  std::int64_t key() const { return key_; }
  MulticastHelper* mcastHelper() const { return mcastHelper_; }
  Nexo::EthAddr const& macAddr() const { return macAddr_; }
  void macAddrIs(Nexo::EthAddr const& a) { macAddr_ = a; }
  std::uint32_t vlanId() const { return vlanId_; }
  void vlanIdIs(std::uint32_t v) { vlanId_ = v; }
  Qit::Ptr<HardwareL2MulticastBitmap const> const& hwL2MulticastBitmap() const { return group_; }
  void hwL2MulticastBitmapIs(Qit::Ptr<HardwareL2MulticastBitmap const> const& g) { group_ = g; }
  // Whether the library has a MAC table entry of its own for this entry (set by the library).
  bool macTableEntryCreated() const { return macTableEntryCreated_; }
  void macTableEntryCreatedIs(bool created) { macTableEntryCreated_ = created; }

  // The chip family's hooks: publish (the result goes back to the library), withdraw, and drop the entry
  // from the start-up bookkeeping.
  virtual OzoTypes::TableAddStatus updateMacTableEntry() = 0;
  virtual bool deleteMacTableEntry() = 0;
  virtual void deleteHwShadowedMacTableEntry(bool delInHw) = 0;

 private:
  std::int64_t const key_;
  MulticastHelper* const mcastHelper_;
  Nexo::EthAddr macAddr_;
  std::uint32_t vlanId_ = 0;
  Qit::Ptr<HardwareL2MulticastBitmap const> group_;
  bool macTableEntryCreated_ = false;
};

class MulticastDataFactory : public Qit::PtrInterface {
 public:
  // The name of attribute `id` (the framework's answer by default; a plug-in names its own).
  virtual Qit::String8 attributeString(Qit::AttributeId id) const { return attributeNameOf(*this, id); }
  virtual Qit::Ptr<HardwareL2MulticastBitmap> getHardwareL2MulticastBitmap(Bitmap const& bitmap) = 0;
  virtual Qit::Ptr<HardwareL2MulticastEntry> getHardwareL2MulticastEntry(std::int64_t const& vGroup,
                                                                         MulticastHelper* helper) = 0;
};

// The process-wide flood group record, made on first use.
class MulticastOverflow {
 public:
  static MulticastOverflow& instance();
  Qit::Ptr<HardwareL2MulticastBitmap const> const& floodBitmap() const { return floodBitmap_; }
  void floodBitmapIs(Qit::Ptr<HardwareL2MulticastBitmap const> const& b) { floodBitmap_ = b; }
  // The flood group's id, or nothing without a flood group.
  std::optional<std::int64_t> floodGroupIndex() const;

 private:
  Qit::Ptr<HardwareL2MulticastBitmap const> floodBitmap_;
};

class MulticastHelper : public Qit::Entity {
 public:
  MulticastHelper(Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
                  Qit::Ptr<MulticastPlatformHelper> const& platformHelper,
                  Qit::Ptr<MulticastDataFactory> const& dataFactory)
      : Qit::Entity(name), mapper_(mapper), platformHelper_(platformHelper), dataFactory_(dataFactory) {}

  Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& intfToBitmapPositionMapper() const { return mapper_; }
  Qit::Ptr<MulticastPlatformHelper> const& platformHelper() const { return platformHelper_; }
  Qit::Ptr<MulticastDataFactory> const& dataFactory() const { return dataFactory_; }

  // The library's common state-machine data, given once after construction.
  Qit::Ptr<OzoCommonSmData> const& acsd() const { return acsd_; }
  void acsdIs(Qit::Ptr<OzoCommonSmData> const& acsd) { acsd_ = acsd; }

  // Chip-family overrides.
  virtual void handleParityEvent(ParityEvent::Key const& key) { (void)key; }
  virtual void addOrRemoveMlagIntfPort(Nexo::IntfId const& intf, bool add) {
    (void)intf;
    (void)add;
  }

  // The library's review of the groups it holds in overflow; here only counted.
  void reviewOverflowedGroups() { ++reviewOverflowedGroupsCount_; }
  std::uint32_t reviewOverflowedGroupsCount() const { return reviewOverflowedGroupsCount_; }

 private:
  Qit::Ptr<OzoTypes::IntfToBitmapPosition> const mapper_;
  Qit::Ptr<MulticastPlatformHelper> const platformHelper_;
  Qit::Ptr<MulticastDataFactory> const dataFactory_;
  Qit::Ptr<OzoCommonSmData> acsd_;
  std::uint32_t reviewOverflowedGroupsCount_ = 0;
};

}  // namespace Ozo
