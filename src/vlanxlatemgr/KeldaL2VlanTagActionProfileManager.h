// The VLAN tag-action profile manager: owns the index space of the chips' ingress and egress VLAN
// tag-action profile tables and programs the same fixed profiles on every chip.
//
// Role on the road: the unicast agent makes it once, in its chip-insertion preparation, after the command
// ring and the two VLAN translation managers (`VlanTagActionProfileManager(64, 64)`, then `miscConfigIs`),
// and calls `handleModule(modInfo, true)` for every inserted chip after the command ring's and the two
// translation managers' module hooks. The constructor runs the start at once: with the command ring
// present it reserves ingress 0 and egress 0 and 1, allocates four ingress and five egress indexes lowest
// first (ingress 1 to 4, egress 2 to 6) and publishes them in the nine process-wide variables below, which
// the VLAN translation managers put into their entries as the tag-action profile. No index is ever freed.
// The module hook posts eleven fixed profiles through the command ring, which writes them into the one
// shared shadow of each table and sends them to every attached chip; egress 0 is never posted.
//
// Restart (the process-wide `restarting` flag at start): every valid entry of both profile shadows is
// registered as found valid and deleted, the fixed ones included; the module hook posts those again.
//
// Owns: its two index bitmaps. Holds the chip-central miscellaneous configuration (never read) and reads
// the process-wide command-ring manager at its start and at every post. Runs on the event loop only.
//
// Traces go to "KeldaL2VlanTagActionProfile", with ring-buffer records of the start, the posts, the module
// hook and the restart walk.
#pragma once

#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SystemStatus.h"
#include "Kest/Bitmap.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Qit/Types.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"

namespace KeldaL2 {

// The profile indexes, 64 (one past a 64-entry table) until the manager's start assigns them.
extern Qit::U8 defaultIvtapEntryId;
extern Qit::U8 defaultIvtapDot1qEntryId;
extern Qit::U8 vlanSvpIvtapEntryId;
extern Qit::U8 vlanSvpFabricIvtapEntryId;
extern Qit::U8 defaultEvtapEntryId;
extern Qit::U8 defaultEvtapDot1qEntryId;
extern Qit::U8 defaultEvtapNoTagEntryId;
extern Qit::U8 vlanSvpEvtapEntryId;
extern Qit::U8 vlanSvpMchipEvtapEntryId;

// The named fields of one ingress or egress tag-action profile (its action codes, and whether the post
// withdraws it); the records made of them are always sent to the chips.
struct IvtapFields {
  Qit::U32 entryId = 0;
  Qit::U8 utOtagAction = 0;
  Qit::U8 sotOtagAction = 0;
  Qit::U8 sotItagAction = 0;
  Qit::U8 sotIpriAction = 0;
  Qit::U8 dtOtagAction = 0;
  Qit::U8 dtItagAction = 0;
  bool deletion = false;
};
IvtapParam ivtapParam(IvtapFields const& f);

struct EvtapFields {
  Qit::U32 entryId = 0;
  Qit::U8 utOtagAction = 0;
  Qit::U8 sotOtagAction = 0;
  Qit::U8 sotItagAction = 0;
  Qit::U8 dtOtagAction = 0;
  bool deletion = false;
};
EvtapParam evtapParam(EvtapFields const& f);

class VlanTagActionProfileManager : public VtapManagerIf {
 public:
#define KELDAL2_VLAN_TAG_ACTION_PROFILE_MANAGER_ATTRS(A)                                                 \
  A(RO, ivtapTableSize, IvtapTableSize, Qit::U32, 0)                                                     \
  A(RO, evtapTableSize, EvtapTableSize, Qit::U32, 0)                                                     \
  A(MAKES, ivtapBitmap, IvtapBitmap, ::Kest::Bitmap, ::Qit::U64, ::Qit::U32, ::Kest::HBitmap::BitState)  \
  A(MAKES, evtapBitmap, EvtapBitmap, ::Kest::Bitmap, ::Qit::U64, ::Qit::U32, ::Kest::HBitmap::BitState)  \
  A(SCALAR, miscConfig, MiscConfig, ::Qit::Ptr<::KeldaCentral::KeldaMiscConfig const>)                   \
  A(OPERATION, allocIvtapIndex, AllocIvtapIndex)                                                         \
  A(OPERATION, allocEvtapIndex, AllocEvtapIndex)                                                         \
  A(NAMED_OP, postIvtapCommand, PostIvtapCommand,                                                        \
    ("entryId", "utOtagAction", "sotOtagAction", "sotItagAction", "sotIpriAction", "dtOtagAction",       \
     "dtItagAction", "deletion"),                                                                        \
    Qit::U32, Qit::U8, Qit::U8, Qit::U8, Qit::U8, Qit::U8, Qit::U8, bool)                                \
  A(NAMED_OP, postEvtapCommand, PostEvtapCommand,                                                        \
    ("entryId", "utOtagAction", "sotOtagAction", "sotItagAction", "dtOtagAction", "deletion"), Qit::U32, \
    Qit::U8, Qit::U8, Qit::U8, Qit::U8, bool)                                                            \
  A(OPERATION, reconstructFromShadow, ReconstructFromShadow)                                             \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo", "inserted"), ::KeldaCentral::ModuleInfo, bool)     \
  A(OPERATION, handleInitialized, HandleInitialized)                                                     \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(VlanTagActionProfileManager, VtapManagerIf, "KeldaL2::VlanTagActionProfileManager",
              KELDAL2_VLAN_TAG_ACTION_PROFILE_MANAGER_ATTRS)
#undef KELDAL2_VLAN_TAG_ACTION_PROFILE_MANAGER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Stores the sizes and runs the start (handleInitialized) before it returns.
  VlanTagActionProfileManager(Qit::U32 ivtapTableSize, Qit::U32 evtapTableSize);
  ~VlanTagActionProfileManager() override;

  // The index bitmaps: the present one when made from the same values, else a new one in its place.
  Qit::Ptr<Kest::Bitmap> const& ivtapBitmap() const noexcept { return ivtapBitmap_; }
  Qit::Ptr<Kest::Bitmap> ivtapBitmapIs(Qit::U64 id, Qit::U32 size, Kest::HBitmap::BitState initialBitState);
  Qit::Ptr<Kest::Bitmap> newIvtapBitmap(Qit::U64 id, Qit::U32 size, Kest::HBitmap::BitState initialBitState);
  void ivtapBitmapIs(Qit::Ptr<Kest::Bitmap> const& bitmap) { ivtapBitmap_ = bitmap; }
  Qit::Ptr<Kest::Bitmap> ivtapBitmapDel();
  Qit::Ptr<Kest::Bitmap> const& evtapBitmap() const noexcept { return evtapBitmap_; }
  Qit::Ptr<Kest::Bitmap> evtapBitmapIs(Qit::U64 id, Qit::U32 size, Kest::HBitmap::BitState initialBitState);
  Qit::Ptr<Kest::Bitmap> newEvtapBitmap(Qit::U64 id, Qit::U32 size, Kest::HBitmap::BitState initialBitState);
  void evtapBitmapIs(Qit::Ptr<Kest::Bitmap> const& bitmap) { evtapBitmap_ = bitmap; }
  Qit::Ptr<Kest::Bitmap> evtapBitmapDel();

  // The start, once: reserve, allocate and publish the nine indexes, clean up after a restart, then
  // declare both profile shadows initialised. Without the command ring it only traces.
  void handleInitialized();
  // The lowest free index, marked used; 65535 (nothing marked) when the table is full.
  Qit::U16 allocIvtapIndex();
  Qit::U16 allocEvtapIndex();
  // One profile record to the command ring as it is; the positional posts below are faces onto it.
  void postIvtapCommand(IvtapParam const& p);
  void postEvtapCommand(EvtapParam const& p);
  // One profile entry to the command ring, sent to the chips (programHw). The argument order is the
  // tag states' (ut, sot, dt), not the record's field order.
  void postIvtapCommand(Qit::U32 entryId, Qit::U8 utOtagAction, Qit::U8 sotOtagAction, Qit::U8 sotItagAction,
                        Qit::U8 sotIpriAction, Qit::U8 dtOtagAction, Qit::U8 dtItagAction, bool deletion);
  void postEvtapCommand(Qit::U32 entryId, Qit::U8 utOtagAction, Qit::U8 sotOtagAction, Qit::U8 sotItagAction,
                        Qit::U8 dtOtagAction, bool deletion);
  // Deletes every valid entry of both profile shadows (restart only).
  void reconstructFromShadow();
  // An inserted module gets the eleven fixed profiles; a removal only traces.
  void handleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) override;

 private:
  Qit::U16 allocIndex(Kest::Bitmap* bitmap, Qit::U32 tableSize, char const* what);
  bool ringPresent(char const* op) const;

  Qit::Ptr<Kest::Bitmap> ivtapBitmap_;
  Qit::Ptr<Kest::Bitmap> evtapBitmap_;
};

// The trace facility "KeldaL2VlanTagActionProfile".
Qit::TraceHandle& vlanTagActionProfileTrace();

// The unicast agent's factory of its tag-action profile manager (its default `vtap` entry): the manager
// made with the agent's table sizes, then given the agent's chip-central miscellaneous configuration.
Qit::Ptr<VtapManagerIf> vtapManagerFactory(UnicastAgent const& agent, VtapManagerArgs const& args);

}  // namespace KeldaL2
