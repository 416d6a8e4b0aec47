// The hardware multicast group and the hardware multicast MAC entry of these chips, and the data factory
// that makes both: the plug-ins the forwarding library's multicast base obtains for every distinct port
// bitmap (`HardwareL2McastBitmap`) and every multicast MAC in a VLAN (`HardwareL2MulticastEntry`).
//
// Role on the multicast road: a group takes its id from the group manager's pools (`createL2MulticastEntry`:
// a group recovered at a warm restart for the same bitmap, then fresh ids from the top of the id range
// down to 4, then the oldest freed id; -1 when none is left), hands its writes to the group manager
// (`writeGroupsToHardware`) and frees its id when it goes (`prepareToDie`). An entry hands its MAC and VLAN
// to the group manager, which publishes it as a multicast MAC status record once its group is programmed, and
// withdraws it; an entry made while the multicast side starts is held as a starting entry until it is
// updated or let go.
//
// Owns: nothing of the hardware; the group manager (borrowed, never counted here) owns the pools, the
// pending writes, the shadows and the status records. Invariants: a group's `groupIndex` is set once, by
// `createL2MulticastEntry`; `prepareToDie` frees an id at most once and leaves `groupIndex` as it was.
#pragma once

#include <cstdint>

#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace KeldaL2 {

class KeldaL2McastHelper;

class HardwareL2McastBitmap : public Ozo::HardwareL2MulticastBitmap {
 public:
#define KELDAL2_HARDWARE_L2_MCAST_BITMAP_ATTRS(A)                                   \
  A(OPERATION, mcastHelper, McastHelper)                                            \
  A(OPERATION, createL2MulticastEntry, CreateL2MulticastEntry)                      \
  A(NAMED_OP, writeGroupsToHardware, WriteGroupsToHardware, ("vlanId"), ::Qit::U32) \
  A(OPERATION, prepareToDie, PrepareToDie)
  QIT_DECLARE(HardwareL2McastBitmap, Ozo::HardwareL2MulticastBitmap, "KeldaL2::HardwareL2McastBitmap",
              KELDAL2_HARDWARE_L2_MCAST_BITMAP_ATTRS)
#undef KELDAL2_HARDWARE_L2_MCAST_BITMAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built through `hardwareL2McastBitmapFactory` from a list of `hardwareShadow` and `mcastHelper` (the group
  // manager, as the object or an interface bound to it; a null one as the data factory may pass it).
  static Qit::Ptr<HardwareL2McastBitmap> qitConstruct(Qit::GenericIf::List const& args);

  HardwareL2McastBitmap(OzoTypes::Bitmap const& hardwareShadow, KeldaL2McastHelper* mcastHelper);
  ~HardwareL2McastBitmap() override;
  // "mcastHelper"; every other id is the base's.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

  KeldaL2McastHelper* mcastHelper() const { return mcastHelper_; }
  // Gives the group its id (or -1 when the table is full) from the group manager's pools.
  void createL2MulticastEntry() override;
  // Programs the group on every chip module through the group manager; `vlanId` is not read.
  void writeGroupsToHardware(std::uint32_t vlanId) override;
  // Frees the group's id (nothing for -1); writes nothing to the chips.
  void prepareToDie() override;

 private:
  KeldaL2McastHelper* const mcastHelper_;
};

Qit::Ptr<HardwareL2McastBitmap> hardwareL2McastBitmapFactory(OzoTypes::Bitmap const& hardwareShadow,
                                                             KeldaL2McastHelper* mcastHelper);

class HardwareL2MulticastEntry : public Ozo::HardwareL2MulticastEntry {
 public:
#define KELDAL2_HARDWARE_L2_MULTICAST_ENTRY_ATTRS(A)     \
  A(OPERATION, updateMacTableEntry, UpdateMacTableEntry) \
  A(OPERATION, deleteMacTableEntry, DeleteMacTableEntry) \
  A(NAMED_OP, deleteHwShadowedMacTableEntry, DeleteHwShadowedMacTableEntry, ("delInHw"), bool)
  QIT_DECLARE(HardwareL2MulticastEntry, Ozo::HardwareL2MulticastEntry, "KeldaL2::HardwareL2MulticastEntry",
              KELDAL2_HARDWARE_L2_MULTICAST_ENTRY_ATTRS)
#undef KELDAL2_HARDWARE_L2_MULTICAST_ENTRY_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  HardwareL2MulticastEntry(long long const& key, Ozo::MulticastHelper* mcastHelper);
  ~HardwareL2MulticastEntry() override;

  // Points the entry at its group's id: it waits while the group has writes outstanding, else is published.
  OzoTypes::TableAddStatus updateMacTableEntry() override;
  // Withdraws the entry (its waiting record and its status record); true.
  bool deleteMacTableEntry() override;
  // Lets go of the entry as a starting entry; with `delInHw` also withdraws its status record.
  void deleteHwShadowedMacTableEntry(bool delInHw) override;

 private:
  KeldaL2McastHelper& manager() const;
};

}  // namespace KeldaL2
