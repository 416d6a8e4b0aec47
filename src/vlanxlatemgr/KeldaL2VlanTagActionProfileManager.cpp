#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2CmdRingTables.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanTagActionProfileManager, "KeldaL2::VlanTagActionProfileManager",
                      "Qit::PtrInterface")

#define VTAP_TRACE(level, expr) QTRACE(::KeldaL2::vlanTagActionProfileTrace(), level, expr)

namespace KeldaL2 {

Qit::U8 defaultIvtapEntryId = 64;
Qit::U8 defaultIvtapDot1qEntryId = 64;
Qit::U8 vlanSvpIvtapEntryId = 64;
Qit::U8 vlanSvpFabricIvtapEntryId = 64;
Qit::U8 defaultEvtapEntryId = 64;
Qit::U8 defaultEvtapDot1qEntryId = 64;
Qit::U8 defaultEvtapNoTagEntryId = 64;
Qit::U8 vlanSvpEvtapEntryId = 64;
Qit::U8 vlanSvpMchipEvtapEntryId = 64;

Qit::TraceHandle& vlanTagActionProfileTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2VlanTagActionProfile");
  return handle;
}

namespace {

constexpr Qit::U16 noIndex = 0xffff;

// Action codes print as digits, not as the characters they would be as bytes.
unsigned n(Qit::U8 v) { return v; }

// One row of the fixed profiles.
struct IvtapRow {
  Qit::U8 const* entryId;  // the published index, read when the row is posted
  Qit::U8 ut, sot, sotI, sotIpri, dt, dtI;
};
struct EvtapRow {
  Qit::U8 const* entryId;
  Qit::U8 ut, sot, sotI, dt;
};

Qit::U8 const egressOne = 1;

}  // namespace

VlanTagActionProfileManager::VlanTagActionProfileManager(Qit::U32 ivtapTableSize, Qit::U32 evtapTableSize) {
  ivtapTableSizeIs(ivtapTableSize);
  evtapTableSizeIs(evtapTableSize);
  handleInitialized();
}

VlanTagActionProfileManager::~VlanTagActionProfileManager() {
  ivtapBitmapDel();
  evtapBitmapDel();
  miscConfigIs(nullptr);
}

namespace {

// An index bitmap made again: the present one when made from the same values, else a new one in its place.
Qit::Ptr<Kest::Bitmap> keepOrMake(Qit::Ptr<Kest::Bitmap>& slot, Qit::U64 id, Qit::U32 size,
                                  Kest::HBitmap::BitState initialBitState) {
  Kest::Bitmap const* b = slot.ptr();
  if (!b || b->id() != id || b->size() != size || b->initialBitState() != initialBitState)
    slot = Kest::bitmapFactory(id, size, initialBitState);
  return slot;
}

}  // namespace

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::newIvtapBitmap(Qit::U64 id, Qit::U32 size,
                                                                   Kest::HBitmap::BitState initialBitState) {
  return ivtapBitmap_ = Kest::bitmapFactory(id, size, initialBitState);
}

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::ivtapBitmapIs(Qit::U64 id, Qit::U32 size,
                                                                  Kest::HBitmap::BitState initialBitState) {
  return keepOrMake(ivtapBitmap_, id, size, initialBitState);
}

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::ivtapBitmapDel() { return std::move(ivtapBitmap_); }

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::newEvtapBitmap(Qit::U64 id, Qit::U32 size,
                                                                   Kest::HBitmap::BitState initialBitState) {
  return evtapBitmap_ = Kest::bitmapFactory(id, size, initialBitState);
}

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::evtapBitmapIs(Qit::U64 id, Qit::U32 size,
                                                                  Kest::HBitmap::BitState initialBitState) {
  return keepOrMake(evtapBitmap_, id, size, initialBitState);
}

Qit::Ptr<Kest::Bitmap> VlanTagActionProfileManager::evtapBitmapDel() { return std::move(evtapBitmap_); }

void VlanTagActionProfileManager::handleInitialized() {
  VTAP_TRACE(8, "handleInitialized");
  BLINKLOG(8, "handleInitialized");
  if (!cmdRingManager) {
    VTAP_TRACE(3, "Table managers not initialized yet");
    BLINKLOG(3, "Table managers not initialized yet");
    return;
  }
  if (initialized()) {
    VTAP_TRACE(3, "VlanTagActionProfile manager already initialized");
    BLINKLOG(3, "VlanTagActionProfile manager already initialized");
    return;
  }
  ivtapBitmapIs(0, ivtapTableSize(), Kest::HBitmap::stateClear)->setBit(0);
  defaultIvtapEntryId = static_cast<Qit::U8>(allocIvtapIndex());
  defaultIvtapDot1qEntryId = static_cast<Qit::U8>(allocIvtapIndex());
  vlanSvpIvtapEntryId = static_cast<Qit::U8>(allocIvtapIndex());
  vlanSvpFabricIvtapEntryId = static_cast<Qit::U8>(allocIvtapIndex());
  Qit::Ptr<Kest::Bitmap> const egress = evtapBitmapIs(0, evtapTableSize(), Kest::HBitmap::stateClear);
  egress->setBit(0);
  egress->setBit(1);
  defaultEvtapEntryId = static_cast<Qit::U8>(allocEvtapIndex());
  defaultEvtapDot1qEntryId = static_cast<Qit::U8>(allocEvtapIndex());
  defaultEvtapNoTagEntryId = static_cast<Qit::U8>(allocEvtapIndex());
  vlanSvpEvtapEntryId = static_cast<Qit::U8>(allocEvtapIndex());
  vlanSvpMchipEvtapEntryId = static_cast<Qit::U8>(allocEvtapIndex());
  if (restarting) reconstructFromShadow();
  initializedIs(true);
  cmdRingManager->ivtapTable()->initializedIs(true);
  cmdRingManager->evtapTable()->initializedIs(true);
}

// Posts, the module hook and the restart walk need the command ring, and the allocators their bitmap; the
// start guarantees both, and a call by name before it is refused with a trace rather than followed.
bool VlanTagActionProfileManager::ringPresent(char const* op) const {
  if (cmdRingManager) return true;
  VTAP_TRACE(3, op << ": Table managers not initialized yet");
  return false;
}

Qit::U16 VlanTagActionProfileManager::allocIndex(Kest::Bitmap* bitmap, Qit::U32 tableSize, char const* what) {
  if (!bitmap) {
    VTAP_TRACE(3, what << " index: no bitmap before the start");
    return noIndex;
  }
  if (bitmap->numBitsInSetState() == tableSize) return noIndex;
  Qit::U16 const index =
      static_cast<Qit::U16>(bitmap->findClearBitInRange(0, bitmap->size() - 1, Kest::HBitmap::preferLowest));
  bitmap->setBit(index);
  VTAP_TRACE(3, what << " index allocated: " << index);
  return index;
}

Qit::U16 VlanTagActionProfileManager::allocIvtapIndex() {
  return allocIndex(ivtapBitmap_.ptr(), ivtapTableSize(), "ivtap");
}

Qit::U16 VlanTagActionProfileManager::allocEvtapIndex() {
  return allocIndex(evtapBitmap_.ptr(), evtapTableSize(), "evtap");
}

IvtapParam ivtapParam(IvtapFields const& f) {
  IvtapParam p;
  p.entryIdIs(f.entryId);
  p.utOtagActionIs(f.utOtagAction);
  p.sotOtagActionIs(f.sotOtagAction);
  p.dtOtagActionIs(f.dtOtagAction);
  p.dtItagActionIs(f.dtItagAction);
  p.sotItagActionIs(f.sotItagAction);
  p.sotIpriActionIs(f.sotIpriAction);
  p.deletionIs(f.deletion);
  p.programHwIs(true);
  return p;
}

EvtapParam evtapParam(EvtapFields const& f) {
  EvtapParam p;
  p.entryIdIs(f.entryId);
  p.utOtagActionIs(f.utOtagAction);
  p.sotOtagActionIs(f.sotOtagAction);
  p.sotItagActionIs(f.sotItagAction);
  p.dtOtagActionIs(f.dtOtagAction);
  p.deletionIs(f.deletion);
  p.programHwIs(true);
  return p;
}

void VlanTagActionProfileManager::postIvtapCommand(IvtapParam const& p) {
  VTAP_TRACE(3, "postIvtapCommand"
                    << " EntryId: " << p.entryId() << ", utOtagAction: " << n(p.utOtagAction())
                    << ", sotOtagAction: " << n(p.sotOtagAction()) << ", dtOtagAction: "
                    << n(p.dtOtagAction()) << ", sotItagAction: " << n(p.sotItagAction())
                    << ", sotIpriAction: " << n(p.sotIpriAction()) << " deletion: " << p.deletion());
  BLINKLOG(
      3,
      "postIvtapCommand EntryId: %u, utOtagAction: %u, sotOtagAction: %u, sotItagAction: %u, sotIpriAction: "
      "%u deletion: %d",
      p.entryId(), n(p.utOtagAction()), n(p.sotOtagAction()), n(p.sotItagAction()), n(p.sotIpriAction()),
      p.deletion());
  VTAP_TRACE(
      3,
      "void KeldaL2::VlanTagActionProfileManager::postIvtapCommand(U32, U8, U8, U8, U8, U8, U8, bool)" << p);
  if (ringPresent("postIvtapCommand")) cmdRingManager->postIvtapCommand(p);
}

void VlanTagActionProfileManager::postIvtapCommand(Qit::U32 entryId, Qit::U8 utOtagAction,
                                                   Qit::U8 sotOtagAction, Qit::U8 sotItagAction,
                                                   Qit::U8 sotIpriAction, Qit::U8 dtOtagAction,
                                                   Qit::U8 dtItagAction, bool deletion) {
  postIvtapCommand(ivtapParam({entryId, utOtagAction, sotOtagAction, sotItagAction, sotIpriAction,
                               dtOtagAction, dtItagAction, deletion}));
}

void VlanTagActionProfileManager::postEvtapCommand(EvtapParam const& p) {
  VTAP_TRACE(3, "postEvtapCommand"
                    << " EntryId: " << p.entryId() << ", utOtagAction: " << n(p.utOtagAction())
                    << ", sotOtagAction: " << n(p.sotOtagAction())
                    << ", dtOtagAction: " << n(p.dtOtagAction()) << " deletion: " << p.deletion());
  BLINKLOG(3, "postEvtapCommand EntryId: %u, utOtagAction: %u, sotOtagAction: %u deletion: %d", p.entryId(),
           n(p.utOtagAction()), n(p.sotOtagAction()), p.deletion());
  VTAP_TRACE(3,
             "void KeldaL2::VlanTagActionProfileManager::postEvtapCommand(U32, U8, U8, U8, U8, bool)" << p);
  if (ringPresent("postEvtapCommand")) cmdRingManager->postEvtapCommand(p);
}

void VlanTagActionProfileManager::postEvtapCommand(Qit::U32 entryId, Qit::U8 utOtagAction,
                                                   Qit::U8 sotOtagAction, Qit::U8 sotItagAction,
                                                   Qit::U8 dtOtagAction, bool deletion) {
  postEvtapCommand(evtapParam({entryId, utOtagAction, sotOtagAction, sotItagAction, dtOtagAction, deletion}));
}

void VlanTagActionProfileManager::reconstructFromShadow() {
  VTAP_TRACE(8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  if (!ringPresent("reconstructFromShadow")) return;
  Qit::Ptr<IvtapShadowTable> const ingress = cmdRingManager->ivtapTable();
  for (Qit::U32 i = 0; i < ivtapTableSize(); ++i) {
    if (!ingress->isEntryValid(i)) continue;
    VTAP_TRACE(1, "EntryId " << i << " " << ingress->getParam(i));
    ingress->updateValidEntryOnRestart(i, i);
    postIvtapCommand(ivtapParam({.entryId = i, .deletion = true}));
  }
  Qit::Ptr<EvtapShadowTable> const egress = cmdRingManager->evtapTable();
  for (Qit::U32 i = 0; i < evtapTableSize(); ++i) {
    if (!egress->isEntryValid(i)) continue;
    VTAP_TRACE(1, "EntryId " << i << " " << egress->getParam(i));
    egress->updateValidEntryOnRestart(i, i);
    postEvtapCommand(evtapParam({.entryId = i, .deletion = true}));
  }
}

void VlanTagActionProfileManager::handleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  VTAP_TRACE(8,
             "void KeldaL2::VlanTagActionProfileManager::handleModule(const KeldaCentral::ModuleInfo&, bool)"
                 << " Mod: " << modInfo.modId());
  BLINKLOG(
      8,
      "void KeldaL2::VlanTagActionProfileManager::handleModule(const KeldaCentral::ModuleInfo&, bool) Mod: "
      "%u",
      static_cast<unsigned>(modInfo.modId().value()));
  if (!inserted) return;
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  // Ingress 0 untagged: no action with VFI forwarding, else add the outer tag.
  IvtapRow const ingress[] = {
      {nullptr, Qit::U8(vfiForwarding ? 0 : 1), 0, 0, 0, 0, 0},
      {&defaultIvtapEntryId, 1, 2, 0, 0, 2, 0},
      {&vlanSvpIvtapEntryId, 0, 0, 0, 0, 0, 3},
      {&defaultIvtapDot1qEntryId, 1, 2, 4, 3, 2, 0},
      {&vlanSvpFabricIvtapEntryId, 0, 0, 0, 0, 4, 4},
  };
  for (IvtapRow const& r : ingress)
    postIvtapCommand(ivtapParam({.entryId = r.entryId ? *r.entryId : Qit::U32(0),
                                 .utOtagAction = r.ut,
                                 .sotOtagAction = r.sot,
                                 .sotItagAction = r.sotI,
                                 .sotIpriAction = r.sotIpri,
                                 .dtOtagAction = r.dt,
                                 .dtItagAction = r.dtI}));
  // Egress 1 carries the no-tag profile's actions; egress 0 is reserved and never posted.
  EvtapRow const egress[] = {
      {&egressOne, 0, 3, 0, 3},
      {&defaultEvtapEntryId, 1, 2, 0, 2},
      {&vlanSvpEvtapEntryId, 0, 0, 1, 0},
      {&defaultEvtapDot1qEntryId, 0, 0, 0, 3},
      {&vlanSvpMchipEvtapEntryId, 0, 2, 1, 0},
      {&defaultEvtapNoTagEntryId, 0, 3, 0, 3},
  };
  for (EvtapRow const& r : egress)
    postEvtapCommand(evtapParam({.entryId = *r.entryId,
                                 .utOtagAction = r.ut,
                                 .sotOtagAction = r.sot,
                                 .sotItagAction = r.sotI,
                                 .dtOtagAction = r.dt}));
}

Qit::Ptr<VtapManagerIf> vtapManagerFactory(UnicastAgent const& agent, VtapManagerArgs const& args) {
  Qit::Ptr<VlanTagActionProfileManager> m =
      new VlanTagActionProfileManager(args.ivtapTableSize, args.evtapTableSize);
  m->miscConfigIs(agent.miscConfig());
  return m;
}

}  // namespace KeldaL2
