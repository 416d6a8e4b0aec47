/*
 * Turns the layer-3 status of VXLAN VLANs into ingress and egress VFI table commands on the
 * command ring. The status handlers write one request per VLAN into the configuration directory; a
 * change there leads to the step that posts both commands, adds the VNI's flex counters and
 * records the result in the status directory. The VLAN id serves as the table entry id. A counter
 * change reposts a whole entry, from the request when adding and from the recorded status when
 * removing. The layer-3 handlers do nothing until initialisation has run, which needs the command
 * ring manager.
 */
#include "vfimgr/KeldaL2VfiManager.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "vfi/KeldaL2VfiTrace.h"
#include "vfimgr/KeldaL2VfiManagerReactors.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VfiManager, "KeldaL2::VfiManager", "Qit::PtrInterface")

namespace KeldaL2 {

namespace {

constexpr char const* kInitSignature = "void KeldaL2::VfiManager::handleInitialized()";

}  // namespace

// The inputs go in before handleInitialized(), which reads the table size and the directories at
// once. If the command ring manager does not exist yet, the object is still built but stays
// uninitialised until handleInitialized() is called again.
VfiManager::VfiManager(VfiManagerInputs const& in) {
  vfiTableSizeIs(in.vfiTableSize);
  vfiConfigDirIs(in.vfiConfigDir);
  vfiL3StatusIs(in.vfiL3Status);
  vfiStatusDirIs(in.vfiStatusDir);
  l2McIndexDirIs(in.l2McIndexDir);
  vlanToTopoDirIs(in.vlanToTopoDir);
  vniInfoIs(in.vniInfo);
  vniIngressFlxCntStatusIs(in.vniIngressFlxCntStatus);
  vniEgressFlxCntStatusIs(in.vniEgressFlxCntStatus);
  fcsdIs(in.fcsd);
  handleInitialized();
}

// Notification is switched on after the constructor has returned, when the object is fully built
// and already held by a counted pointer.
Qit::Ptr<VfiManager> VfiManager::VfiManagerIs(VfiManagerInputs const& in) {
  Qit::Ptr<VfiManager> const m = new VfiManager(in);
  m->hasNotificationActiveIs(true);
  return m;
}

Qit::Ptr<VfiManager> VfiManager::VfiManagerIs(
    Qit::U32 vfiTableSize, Qit::Ptr<VfiConfigDir> const& vfiConfigDir,
    Qit::Ptr<KeldaCentral::VfiL3Status const> const& vfiL3Status, Qit::Ptr<VfiStatusDir> const& vfiStatusDir,
    Qit::Ptr<KeldaCentral::McIndexDir> const& l2McIndexDir,
    Qit::Ptr<KeldaVlanTopo::VlanToTopoDir const> const& vlanToTopoDir,
    Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,
    Qit::Ptr<VniStatus const> const& vniIngressFlxCntStatus,
    Qit::Ptr<VniStatus const> const& vniEgressFlxCntStatus, Qit::Ptr<Fcsd const> const& fcsd) {
  // The aggregate is filled by position, so this list must keep the field order of
  // VfiManagerInputs.
  return VfiManagerIs(VfiManagerInputs{vfiTableSize, vfiConfigDir, vfiL3Status, vfiStatusDir, l2McIndexDir,
                                       vlanToTopoDir, vniInfo, vniIngressFlxCntStatus, vniEgressFlxCntStatus,
                                       fcsd});
}

// The reactors lose their manager before the inputs they watch are dropped, so none is left
// pointing at an object that is going away. A reactor that was never made is skipped.
VfiManager::~VfiManager() {
  if (auto const& r = vfiConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vfiL3StatusReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanToTopoDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vniIngressFlxCntStatusReactor()) r->managerIs(nullptr);
  if (auto const& r = vniEgressFlxCntStatusReactor()) r->managerIs(nullptr);
  vfiConfigDirIs(nullptr);
  vfiL3StatusIs(nullptr);
  vlanToTopoDirIs(nullptr);
  vniIngressFlxCntStatusIs(nullptr);
  vniEgressFlxCntStatusIs(nullptr);
  vfiBitmapDel();
  vfi2UucIndexListDelAll();
}

// Passes the switch to the base and then to the five reactors, so that manager and reactors are on
// or off together.
void VfiManager::hasNotificationActiveIs(bool active) {
  VfiManagerIf::hasNotificationActiveIs(active);
  if (auto const& r = vfiConfigDirReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vfiL3StatusReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vlanToTopoDirReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vniIngressFlxCntStatusReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vniEgressFlxCntStatusReactor()) r->hasNotificationActiveIs(active);
}

// ---- start ----

void VfiManager::handleInitialized() {
  QTRACE(vfiTrace(), 8, kInitSignature);
  BLINKLOG(8, "%s", kInitSignature);
  // Returning here leaves initialized() false, so a later call can still do the whole start.
  if (!cmdRingManager) {
    QTRACE(vfiTrace(), 3, kInitSignature << " Table managers not initialized yet");
    BLINKLOG(3, "%s Table managers not initialized yet", kInitSignature);
    return;
  }
  if (initialized()) {
    QTRACE(vfiTrace(), 3, kInitSignature << " Vfi manager already initialized");
    BLINKLOG(3, "%s Vfi manager already initialized", kInitSignature);
    return;
  }
  // One bit per table entry, all clear except bit 0, which keeps entry 0 marked as used.
  // handleVfi() then sets or clears the bit of the VLAN it programs.
  vfiBitmapIs(0, vfiTableSize(), Kest::HBitmap::stateClear)->setBit(0);
  // Has to come before the replay: it posts deletions, and posted later they would remove entries
  // the replay had just programmed.
  if (restarting) reconstructFromShadow();
  // Every registration of an earlier run goes; the replay below registers the current ones again.
  if (l2McIndexDir()) l2McIndexDir()->vfiMcIndexDelAll();
  // Set before the replay because the handlers below return at once while it is false. The uuc and
  // umc passes write the requests; for a VLAN with both entries the second pass writes an equal
  // value, which notifies nobody. The last pass then posts every request in the directory.
  initializedIs(true);
  if (auto const table = cmdRingManager->vfiTable()) table->initializedIs(true);
  handleVfiUucL3Status();
  handleVfiUmcL3Status();
  handleVfi();
}

// Posts a deletion for each entry that the table still holds as valid from before the restart.
// VLANs that are still wanted are posted again by the replay in handleInitialized().
void VfiManager::reconstructFromShadow() {
  QTRACE(vfiTrace(), 8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  auto const table = cmdRingManager ? cmdRingManager->vfiTable() : nullptr;
  if (!table) return;
  // Both limits apply, so sizes of 8 and 4 give ids 0 to 3.
  for (Qit::U32 id = 0; id < vfiTableSize() && id < table->maxEntries(); ++id) {
    if (!table->isEntryValid(id)) continue;
    QTRACE(vfiTrace(), 1, "EntryId " << id << " " << table->getParam(id).qitStrep());
    table->updateValidEntryOnRestart(id, id);
    postVfiCommand(vfiParam({.entryId = id, .deletion = true}));
  }
}

// ---- layer-3 status ----

void VfiManager::handleVfiUucL3Status(Qit::U16 vfi) {
  QTRACE(vfiTrace(), 8,
         "handleVfiUucL3Status"
             << ": Vfi: " << vfi << " initialized: " << int(initialized()));
  if (!initialized() || !vfiL3Status()) return;
  Bridging::VlanId const vlan(vfi);
  // Read before the list is changed below, because the old index is part of the key of the
  // registration to remove. If VLAN 10 moves from uuc index 5 to 7, old is 5: (5, 10) is deleted,
  // (7, 10) is registered and the request becomes {10, 7, umc, 63}.
  KeldaCentral::McIndex const old = vfi2UucIndexList(vfi);
  // A missing uuc entry means the VFI is no longer wanted. The request is deleted last, since its
  // removal can drive the manager to post the table deletions inside that call.
  if (!vfiL3Status()->vfiUucL3StatusEntryIteratorConst().isMemberOf(vlan)) {
    QTRACE(vfiTrace(), 1, "Deleting VFI: " << vfi << " uucIndex: " << old);
    BLINKLOG(8, "handleVfiUucL3Status Deleting Vfi: %u uucIndex: %u", vfi, old.value());
    vfi2UucIndexListDel(vfi);
    if (l2McIndexDir()) l2McIndexDir()->vfiMcIndexDel(KeldaCentral::VfiMcIndex(old, vlan));
    if (vfiConfigDir()) vfiConfigDir()->vfiConfigDel(vlan);
    return;
  }
  QTRACE(vfiTrace(), 1, "Adding VFI: " << vfi);
  KeldaCentral::McIndex const uuc = vfiL3Status()->vfiUucL3StatusEntry(vlan);
  vfi2UucIndexListIs(vfi, uuc);
  KeldaCentral::McIndex const umc = vfiL3Status()->vfiUmcL3StatusEntry(vlan);
  QTRACE(vfiTrace(), 1,
         "UUC Index for VFI: " << vfi << " Old UUC Index: " << old << " New UUC Index: " << uuc
                               << " umcIndex: " << umc);
  BLINKLOG(8, "handleVfiUucL3Status Adding Vfi: %u uucIndex: %u/%u umcIndex: %u", vfi, old.value(),
           uuc.value(), umc.value());
  // The registration is moved before the request is written, as that write can post the VFI
  // command inside the call. With an unchanged index nothing is deleted and the same registration
  // is set again.
  if (l2McIndexDir()) {
    if (old != uuc) l2McIndexDir()->vfiMcIndexDel(KeldaCentral::VfiMcIndex(old, vlan));
    l2McIndexDir()->vfiMcIndexIs(KeldaCentral::VfiMcIndex(uuc, vlan), true);
  }
  // The fixed protocol packet index keeps a wanted VFI apart from the default request: {1, 0, 0,
  // 63} for VLAN 1 is programmed, while {1, 0, 0, 0} would read as a deletion in handleVfi().
  if (vfiConfigDir())
    vfiConfigDir()->vfiConfigIs(VfiConfig(vlan, uuc.value(), umc.value(), kProtocolPktIndex));
}

void VfiManager::handleVfiUucL3Status() {
  QTRACE(vfiTrace(), 8,
         "handleVfiUucL3Status"
             << " initialized: " << int(initialized()));
  if (!initialized() || !vfiL3Status()) return;
  // Visits the VLANs that have a uuc entry, so this pass adds and refreshes requests but withdraws
  // none.
  for (auto it = vfiL3Status()->vfiUucL3StatusEntryIteratorConst(); it; ++it)
    handleVfiUucL3Status(it.key().value());
}

void VfiManager::handleVfiUmcL3Status(Qit::U16 vfi) {
  QTRACE(vfiTrace(), 8,
         "handleVfiUmcL3Status"
             << ": Vfi: " << vfi << " initialized: " << int(initialized()));
  BLINKLOG(8, "handleVfiUmcL3Status Vfi %u", vfi);
  if (!initialized() || !vfiL3Status()) return;
  Bridging::VlanId const vlan(vfi);
  // Without a umc entry the request stays as it is; withdrawing a request is the uuc handler's
  // part.
  if (!vfiL3Status()->vfiUmcL3StatusEntryIteratorConst().isMemberOf(vlan)) return;
  // A request is replaced as a whole, so the uuc index is read again to go with the umc index.
  KeldaCentral::McIndex const uuc = vfiL3Status()->vfiUucL3StatusEntry(vlan);
  vfi2UucIndexListIs(vfi, uuc);
  KeldaCentral::McIndex const umc = vfiL3Status()->vfiUmcL3StatusEntry(vlan);
  BLINKLOG(8, "handleVfiUmcL3Status uucIndex: %u umcIndex:%u", uuc.value(), umc.value());
  if (vfiConfigDir())
    vfiConfigDir()->vfiConfigIs(VfiConfig(vlan, uuc.value(), umc.value(), kProtocolPktIndex));
}

void VfiManager::handleVfiUmcL3Status() {
  QTRACE(vfiTrace(), 8,
         "handleVfiUmcL3Status"
             << " initialized: " << int(initialized()));
  if (!initialized() || !vfiL3Status()) return;
  for (auto it = vfiL3Status()->vfiUmcL3StatusEntryIteratorConst(); it; ++it)
    handleVfiUmcL3Status(it.key().value());
}

// ---- programming ----

VfiManager::Topo VfiManager::topoOf(Bridging::VlanId vlanId) const {
  // Without the topology directory the result keeps the default values of Topo.
  Topo t;
  if (auto const& d = vlanToTopoDir()) {
    t.stg = d->vlanToTopo(vlanId);
    t.classId = d->vlanToClassId(vlanId);
    t.profile = d->vlanToProfileId(vlanId);
  }
  return t;
}

// Works from the current request and not from the kind of change, so one path serves adding,
// changing and removing. A removed request is already gone when its notification arrives; the
// lookup then yields the default value, and equality with that selects the deletion.
void VfiManager::handleVfi(Bridging::VlanId vlanId) {
  VfiConfig const cfg = vfiConfigDir() ? vfiConfigDir()->vfiConfig(vlanId) : VfiConfig();
  bool const deletion = cfg == VfiConfig();
  QTRACE(vfiTrace(), 3,
         "handleVfi"
             << " Vlan: " << vlanId);
  BLINKLOG(8, "handleVfi Vlan: %u", vlanId.value());
  Qit::U16 uuc = 0, umc = 0;
  Qit::U8 ppi = 0;
  // Keeps the bitmap in step with the requests: the bit of a VLAN is set while its VFI is wanted.
  if (auto const& bitmap = vfiBitmap()) {
    if (deletion)
      bitmap->clearBit(vlanId.value());
    else
      bitmap->setBit(vlanId.value());
  }
  if (!deletion) {
    uuc = cfg.uucIndex();
    umc = cfg.umcIndex();
    ppi = cfg.protocolPktIndex();
  }
  Topo const t = topoOf(vlanId);
  // This first command names no counter fields, which keep the defaults of VfiFields. Counters
  // follow below as further commands for the same entry. On a deletion the three indices are 0.
  postVfiCommand(vfiParam({.entryId = vlanId.value(),
                           .uucIndx = uuc,
                           .umcIndx = umc,
                           .protocolPktIndex = ppi,
                           .stg = t.stg,
                           .classId = t.classId,
                           .profilePtr = t.profile,
                           .deletion = deletion}));
  postEgrVfiCommand(egrVfiParam({.entryId = vlanId.value(), .stg = t.stg, .deletion = deletion}));
  if (deletion) {
    if (vfiStatusDir()) vfiStatusDir()->vfiStatusDel(vlanId);
    return;
  }
  // Comes after the plain commands, which would otherwise replace the entry with one lacking its
  // counter. addVniFlexCounter() takes the indices from the request, so it does not need the
  // status that is written further down.
  Vxlan::VniOrNone const vni = vlanToVni(vlanId);
  if (!vni.isNone()) {
    if (hasFlexCounter(vni.vni(), FlexCounters::VniIngress_))
      addVniFlexCounter(vni.vni(), FlexCounters::VniIngress_);
    if (hasFlexCounter(vni.vni(), FlexCounters::VniEgress_))
      addVniFlexCounter(vni.vni(), FlexCounters::VniEgress_);
  }
  // Recorded after the commands are posted, as removeVniFlexCounter() rebuilds an entry from it.
  // The last field is the table entry, which for VLAN 10 is 10.
  if (vfiStatusDir()) vfiStatusDir()->vfiStatusIs(VfiStatus(vlanId, uuc, umc, ppi, vlanId.value()));
}

void VfiManager::handleVfi() {
  if (!initialized() || !vfiConfigDir()) return;
  for (auto it = vfiConfigDir()->vfiConfigIteratorConst(); it; ++it) handleVfi(it.key());
}

// The membership test matters: handleVfi() takes a VLAN without a request for a deletion, so a
// topology change on an unrelated VLAN would post needless deletions.
void VfiManager::handleVfiUpdate(Bridging::VlanId vlanId) {
  if (vfiConfigDir() && vfiConfigDir()->vfiConfigIteratorConst().isMemberOf(vlanId)) handleVfi(vlanId);
}

void VfiManager::handleVfiUpdate() { handleVfi(); }

// Builds an ingress command from named fields. The entry id is also used as l3Iif and as the
// membership profile, so entry 10 carries 10 in all three.
VfiParam vfiParam(VfiFields const& f) {
  VfiParam p;
  p.entryIdIs(f.entryId);
  p.uucIndxIs(f.uucIndx);
  p.umcIndxIs(f.umcIndx);
  p.protocolPktIndexIs(f.protocolPktIndex);
  p.l3IifIs(f.entryId);
  p.stgIs(f.stg);
  p.vfiClassIdIs(f.classId);
  // The cast keeps the low 16 bits, so entry ids must stay below 65536: 65537 would give profile
  // 1. VLAN ids fit.
  p.membershipProfilePtrIs(static_cast<Qit::U16>(f.entryId));
  p.vfiProfilePtrIs(f.profilePtr);
  p.flexCtrPoolIdIs(f.flexCtrPoolId);
  p.flexCtrOffsetModeIs(f.flexCtrOffsetMode);
  p.flexCtrBaseCounterIdxIs(f.flexCtrBaseCounterIdx);
  p.deletionIs(f.deletion);
  p.programHwIs(true);
  return p;
}

// The egress entry has no multicast indices, class or profile, so a change of those alone alters
// nothing in this command.
EgrVfiParam egrVfiParam(EgrVfiFields const& f) {
  EgrVfiParam p;
  p.entryIdIs(f.entryId);
  p.flexCtrPoolIdIs(f.flexCtrPoolId);
  p.flexCtrOffsetModeIs(f.flexCtrOffsetMode);
  p.flexCtrBaseCounterIdxIs(f.flexCtrBaseCounterIdx);
  p.stgIs(f.stg);
  p.deletionIs(f.deletion);
  return p;
}

// The ingress commands of this manager all leave through here, whether built from a request, a
// counter or separate arguments. The logging comes before the ring test, so a command that is
// dropped still shows in the trace.
void VfiManager::postVfiCommand(VfiParam const& p) {
  BLINKLOG(8, "postVfiCommand entryId: %u, uucIndex: %u, umcIndex: %u, Deletion: %d", p.entryId(),
           p.uucIndx(), p.umcIndx(), p.deletion());
  QTRACE(vfiTrace(), 3,
         "void KeldaL2::VfiManager::postVfiCommand(U32, U16, U16, U8, U16, U16, S8, U8, U16, U8, bool)"
             << p.qitStrep());
  if (!cmdRingManager) return;  // never made: nothing was initialized, nothing is posted
  cmdRingManager->postVfiCommand(p);
}

void VfiManager::postVfiCommand(Qit::U32 entryId, Qit::U16 uucIndx, Qit::U16 umcIndx,
                                Qit::U8 protocolPktIndex, Qit::U16 stg, Qit::U16 classId, Qit::I8 profilePtr,
                                Qit::U8 flexCtrPoolId, Qit::U16 flexCtrBaseCounterIdx,
                                Qit::U8 flxCtrOffsetMode, bool deletion) {
  // Filled by position, in the field order of VfiFields. The pool id and the offset mode are both
  // 8 bits wide, so swapping them would still compile.
  postVfiCommand(vfiParam({entryId, uucIndx, umcIndx, protocolPktIndex, stg, classId, profilePtr,
                           flexCtrPoolId, flexCtrBaseCounterIdx, flxCtrOffsetMode, deletion}));
}

void VfiManager::byNamePostVfiCommand(
    Qit::Reflect::NamedArgs<Qit::U32, Qit::U16, Qit::U16, Qit::U8, Qit::U16, Qit::U16, Qit::I8, Qit::U8,
                            Qit::U16, Qit::U8, bool> const& args) {
  // The names bind by position to the argument types listed above, so both lists have to change
  // together.
  auto const& [entryId, uucIndx, umcIndx, protocolPktIndex, stg, classId, profilePtr, flexCtrPoolId,
               flexCtrBaseCounterIdx, flxCtrOffsetMode, deletion] = args.values;
  postVfiCommand(vfiParam({.entryId = entryId,
                           .uucIndx = uucIndx,
                           .umcIndx = umcIndx,
                           .protocolPktIndex = protocolPktIndex,
                           .stg = stg,
                           .classId = classId,
                           .profilePtr = profilePtr,
                           .flexCtrPoolId = flexCtrPoolId,
                           .flexCtrBaseCounterIdx = flexCtrBaseCounterIdx,
                           .flexCtrOffsetMode = flxCtrOffsetMode,
                           .deletion = deletion}));
}

// The egress counterpart of postVfiCommand(): it logs first and drops the command when there is no
// command ring manager.
void VfiManager::postEgrVfiCommand(EgrVfiParam const& p) {
  BLINKLOG(8, "postEgrVfiCommand entryId: %u, Deletion: %d", p.entryId(), p.deletion());
  QTRACE(vfiTrace(), 3,
         "void KeldaL2::VfiManager::postEgrVfiCommand(U32, U8, U16, U8, U16, bool)" << p.qitStrep());
  if (!cmdRingManager) return;
  cmdRingManager->postEgrVfiCommand(p);
}

void VfiManager::postEgrVfiCommand(Qit::U32 entryId, Qit::U8 flexCtrPoolId, Qit::U16 flexCtrBaseCounterIdx,
                                   Qit::U8 flxCtrOffsetMode, Qit::U16 stg, bool deletion) {
  // Filled by position in the order of EgrVfiFields, where stg comes after the counter fields,
  // unlike in VfiFields.
  postEgrVfiCommand(
      egrVfiParam({entryId, flexCtrPoolId, flexCtrBaseCounterIdx, flxCtrOffsetMode, stg, deletion}));
}

// ---- lookups ----

Vxlan::VniOrNone VfiManager::vlanToVni(Bridging::VlanId vlanId) const {
  QTRACE(vfiTrace(), 1,
         "vlanToVni"
             << " vlanId: " << vlanId);
  if (!vniInfo()) return Vxlan::vniNone;
  // At most one map is expected. The loop below would otherwise return the first match it meets,
  // and the answer would depend on the iteration order.
  QIT_ASSERT_TEXT(vniInfo()->vlanVniMapShadowSize() <= 1, "vniInfo()->vlanVniMapShadows() <= 1");
  for (auto it = vniInfo()->vlanVniMapShadowIteratorConst(); it; ++it) {
    if (!it.value()) continue;
    // A default entry stands for a VLAN without a mapping, so the search goes on and ends in
    // vniNone.
    Ozo::VXLAN::VniEntry const e = it.value()->vlanVniMap(vlanId);
    if (e != Ozo::VXLAN::VniEntry()) return e.vni();
  }
  return Vxlan::vniNone;
}

// The reverse of vlanToVni(), under the same limit of one map. An unmapped VNI gives an empty
// result, which callers must test with isNone() before taking the value.
Bridging::VlanIdOrNone VfiManager::vniToVlan(Vxlan::Vni vni) const {
  QTRACE(vfiTrace(), 1,
         "vniToVlan"
             << " vniId: " << vni);
  if (!vniInfo()) return {};
  QIT_ASSERT_TEXT(vniInfo()->vlanVniMapShadowSize() <= 1, "vniInfo()->vlanVniMapShadows() <= 1");
  for (auto it = vniInfo()->vlanVniMapShadowIteratorConst(); it; ++it) {
    if (!it.value()) continue;
    Bridging::VlanIdOrNone const v = it.value()->vniVlanMap(vni);
    if (!v.isNone()) return v;
  }
  return {};
}

// Appends to the caller's vector without clearing it, so earlier contents stay in front.
void VfiManager::mappedVnis(std::vector<Vxlan::Vni>& out) const {
  if (!vniInfo()) return;
  for (auto it = vniInfo()->vlanVniMapShadowIteratorConst(); it; ++it) {
    if (!it.value()) continue;
    for (auto m = it.value()->vniVlanMapIteratorConst(); m; ++m) out.push_back(m.key());
  }
}

// Membership is tested first because a lookup of a missing VLAN yields a default status, whose
// index 0 would look like a real entry. On false the caller's index is left untouched.
bool VfiManager::vfiIndex(Bridging::VlanId vlan, Qit::U32& index) const {
  if (!vfiStatusDir() || !vfiStatusDir()->vfiStatusIteratorConst().isMemberOf(vlan)) return false;
  index = vfiStatusDir()->vfiStatus(vlan).vfiIndex();
  return true;
}

void VfiManager::showVfi(Qit::U32, bool) const {}

// ---- VNI flex counters ----

KeldaCommon::FlexCounter::KeldaCounterInfo const* VfiManager::counterInfo(
    Vxlan::Vni vni, FlexCounters::FeatureId featureId) const {
  // A feature other than VniIngress_ is treated as egress, here and in hasFlexCounter() and
  // postCounter().
  auto const& status =
      featureId == FlexCounters::VniIngress_ ? vniIngressFlxCntStatus() : vniEgressFlxCntStatus();
  if (!status) return nullptr;
  // The result is null when the stored object is null or of another type. The raw pointer is
  // borrowed and takes no count of its own, so it should be used at once and not kept.
  return dynamic_cast<KeldaCommon::FlexCounter::KeldaCounterInfo const*>(status->vniCounterInfo(vni).ptr());
}

bool VfiManager::hasFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId) const {
  QTRACE(vfiTrace(), 7,
         "hasFlexCounter"
             << " vni: " << vni << " featureId: " << featureId);
  auto const& status =
      featureId == FlexCounters::VniIngress_ ? vniIngressFlxCntStatus() : vniEgressFlxCntStatus();
  bool const has = status && status->vniCounterInfoIteratorConst().isMemberOf(vni);
  QTRACE(vfiTrace(), 7, " hasFlexCounter: " << int(has));
  return has;
}

void VfiManager::handleVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId) {
  QTRACE(vfiTrace(), 7,
         "handleVniFlexCounter"
             << " vni: " << vni << " featureId: " << featureId);
  // Decided by whether the counter exists now, so one call serves a new, a changed and a removed
  // counter.
  bool const deletion = !hasFlexCounter(vni, featureId);
  QTRACE(vfiTrace(), 7, " deletion: " << int(deletion));
  if (deletion)
    removeVniFlexCounter(vni, featureId);
  else
    addVniFlexCounter(vni, featureId);
}

void VfiManager::handleVniFlexCounter() {
  QTRACE(vfiTrace(), 7, "handleVniFlexCounter");
  // The loops go over counters that exist, so each VNI visited takes the adding branch; a counter
  // that has vanished is not visited here.
  if (!initialized()) return;
  if (auto const& s = vniIngressFlxCntStatus())
    for (auto it = s->vniCounterInfoIteratorConst(); it; ++it)
      handleVniFlexCounter(it.key(), FlexCounters::VniIngress_);
  if (auto const& s = vniEgressFlxCntStatus())
    for (auto it = s->vniCounterInfoIteratorConst(); it; ++it)
      handleVniFlexCounter(it.key(), FlexCounters::VniEgress_);
}

// Shared first step of adding and removing: a counter is keyed by VNI but the table entry by VLAN.
// An empty result makes both callers stop without posting.
Bridging::VlanIdOrNone VfiManager::counterVlan(char const* op, Vxlan::Vni vni,
                                               FlexCounters::FeatureId featureId) const {
  QTRACE(vfiTrace(), 7, op << " vni: " << vni << " featureId: " << featureId);
  Bridging::VlanIdOrNone const v = vniToVlan(vni);
  QTRACE(vfiTrace(), 7, " vlanId: " << v);
  if (v.isNone()) QTRACE(vfiTrace(), 7, "Can't find vlan " << v << " for vni " << vni);
  return v;
}

// A command describes the whole entry, so the topology values are read again and sent along with
// the counter; leaving them out would reset them. The multicast and protocol packet indices go
// into the ingress command alone.
void VfiManager::postCounter(Bridging::VlanId vlan, Qit::U16 uuc, Qit::U16 umc, Qit::U8 protocolPktIndex,
                             FlexCounters::FeatureId featureId, Qit::U8 pool, Qit::U16 base, Qit::U8 mode) {
  Topo const t = topoOf(vlan);
  if (featureId == FlexCounters::VniIngress_)
    postVfiCommand(vfiParam({.entryId = vlan.value(),
                             .uucIndx = uuc,
                             .umcIndx = umc,
                             .protocolPktIndex = protocolPktIndex,
                             .stg = t.stg,
                             .classId = t.classId,
                             .profilePtr = t.profile,
                             .flexCtrPoolId = pool,
                             .flexCtrBaseCounterIdx = base,
                             .flexCtrOffsetMode = mode,
                             .deletion = false}));
  else
    postEgrVfiCommand(egrVfiParam({.entryId = vlan.value(),
                                   .flexCtrPoolId = pool,
                                   .flexCtrBaseCounterIdx = base,
                                   .flexCtrOffsetMode = mode,
                                   .stg = t.stg,
                                   .deletion = false}));
}

void VfiManager::addVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId) {
  Bridging::VlanIdOrNone const v = counterVlan("addVniFlexCounter", vni, featureId);
  if (v.isNone()) return;
  Bridging::VlanId const vlan(v.value());
  // Stopping here keeps a counter from creating an entry for a VFI nobody wants. When the request
  // arrives later, handleVfi() looks for the counter and adds it then.
  if (!vfiConfigDir() || !vfiConfigDir()->vfiConfigIteratorConst().isMemberOf(vlan)) {
    QTRACE(vfiTrace(), 7, " config for vlanId: " << v << " missing!");
    return;
  }
  VfiConfig const cfg = vfiConfigDir()->vfiConfig(vlan);
  auto const* info = counterInfo(vni, featureId);
  // Precondition: the counter exists and has the expected type. The callers check its presence
  // with hasFlexCounter() first.
  QIT_ASSERT_TEXT(info != nullptr, "vniFlxCntInfo");
  QTRACE(vfiTrace(), 7,
         " vni: " << vni << " featureId: " << featureId << " flexCtrPool: " << int(info->poolId())
                  << " flexCtrBaseCounterIdx: " << info->baseCounterIdx()
                  << " flexCtrOffsetMode: " << int(info->offsetMode()));
  postCounter(vlan, cfg.uucIndex(), cfg.umcIndex(), cfg.protocolPktIndex(), featureId, info->poolId(),
              info->baseCounterIdx(), info->offsetMode());
}

void VfiManager::removeVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId) {
  Bridging::VlanIdOrNone const v = counterVlan("removeVniFlexCounter", vni, featureId);
  if (v.isNone()) return;
  Bridging::VlanId const vlan(v.value());
  // A VLAN whose VFI was deleted has no status any more, so its entry is not brought back by a
  // late counter removal.
  if (!vfiStatusDir() || !vfiStatusDir()->vfiStatusIteratorConst().isMemberOf(vlan)) {
    QTRACE(vfiTrace(), 7, " status for vlanId: " << v << " missing!");
    return;
  }
  VfiStatus const st = vfiStatusDir()->vfiStatus(vlan);
  // Reposts the entry with the indices last recorded as programmed and with pool, base index and
  // offset mode all 0. With VLAN 10 recorded as {10, 7, 9, 63, 10}, an ingress removal sends 7, 9
  // and 63 again and clears the counter fields alone.
  postCounter(vlan, st.uucIndex(), st.umcIndex(), st.protocolPktIndex(), featureId, 0, 0, 0);
}

}  // namespace KeldaL2
