/*
 * Hands out SOURCE_VP indexes from a bitmap and sends SOURCE_VP entries to the command ring. The
 * constructor stores its inputs and runs handleInitialized, which reserves indexes, posts the
 * default entries and replays the requests already stored; notifications are switched on only
 * after that, by SvpManagerIs. A post starts as a SourceVpFields record, which sourceVpParam
 * converts into the command's parameters and postSourceVpCommand logs and passes on. Start-up does
 * nothing until cmdRingManager exists, and posts are dropped without it.
 */
#include "svpmgr/KeldaL2SvpManager.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "common/KeldaL2ChipMode.h"
#include "svpmgr/KeldaL2SvpManagerReactors.h"
#include "vfi/KeldaL2VfiTrace.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::SvpManager, "KeldaL2::SvpManager", "Qit::PtrInterface")

namespace KeldaL2 {

namespace {

// Made when the library is loaded, as every operator message of the system is.
Qit::LogHandle resourceFull(
    "KELDA_VIRTUALPORT_RESOURCE_FULL", 3, "Hardware resources are insufficient to add virtual port for %s",
    "The switch is unable to program virtual port (remote VTEP or edge vlan-port pair) for the vxlan end "
    "point due "
    "to insufficient hardware resources. Traffic forwarding will not happen on this virtual port.",
    "Reconfigure the network to reduce the number of entries in the hardware table like remote VTEPs or edge "
    "vlan-port pairs.",
    0.0, 1.0, 0);

}  // namespace

// The handle itself is private to this file, so other code logs the message through this
// reference.
Qit::LogHandle& virtualPortResourceFullLog() { return resourceFull; }

SvpManager::SvpManager(Qit::U32 svpTableSize, Qit::Ptr<SvpConfig const> const& svpConfig,
                       Qit::Ptr<SvpStatus> const& svpStatus,
                       Qit::Ptr<KeldaCentral::SvpShimStatus> const& svpShimStatus,
                       Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& qosTrustStatus,
                       Qit::Ptr<VtepStatus const> const& vtepFlxCntStatus, Qit::Ptr<Fcsd const> const& fcsd) {
  svpTableSizeIs(svpTableSize);
  svpConfigIs(svpConfig);
  svpStatusIs(svpStatus);
  svpShimStatusIs(svpShimStatus);
  qosTrustStatusIs(qosTrustStatus);
  vtepFlxCntStatusIs(vtepFlxCntStatus);
  fcsdIs(fcsd);
  // Comes last because start-up reads the members set above: the table size, the shim status, the
  // trust and the counter status. If the command ring is not there yet, this call changes nothing
  // and handleInitialized must be called again later.
  handleInitialized();
}

Qit::Ptr<SvpManager> SvpManager::SvpManagerIs(
    Qit::U32 svpTableSize, Qit::Ptr<SvpConfig const> const& svpConfig, Qit::Ptr<SvpStatus> const& svpStatus,
    Qit::Ptr<KeldaCentral::SvpShimStatus> const& svpShimStatus,
    Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& qosTrustStatus,
    Qit::Ptr<VtepStatus const> const& vtepFlxCntStatus, Qit::Ptr<Fcsd const> const& fcsd) {
  Qit::Ptr<SvpManager> const m = new SvpManager(svpTableSize, svpConfig, svpStatus, svpShimStatus,
                                                qosTrustStatus, vtepFlxCntStatus, fcsd);
  // Activation waits until the constructor has finished and a Ptr holds the manager, so the
  // reactors are not activated on a half-built object.
  m->hasNotificationActiveIs(true);
  return m;
}

SvpManager::~SvpManager() {
  // The reactors' back pointers are cleared first, because a reactor held elsewhere could outlive
  // the manager and would then point at a destroyed object.
  if (auto const& r = svpConfigReactor()) r->svpManagerIs(nullptr);
  if (auto const& r = qosTrustStatusReactor()) r->svpManagerIs(nullptr);
  if (auto const& r = vtepFlxCntStatusReactor()) r->svpManagerIs(nullptr);
  svpConfigIs(nullptr);
  qosTrustStatusIs(nullptr);
  vtepFlxCntStatusIs(nullptr);
  svpBitmapDel();
}

void SvpManager::hasNotificationActiveIs(bool active) {
  // The base class is switched first, then each reactor that exists. A reactor made after this
  // call is not reached by it.
  SvpManagerIf::hasNotificationActiveIs(active);
  if (auto const& r = svpConfigReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = qosTrustStatusReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vtepFlxCntStatusReactor()) r->hasNotificationActiveIs(active);
}

bool SvpManager::vfiForwarding() const { return vfiForwardingNow(); }

// ---- indexes and posts ----

Qit::U16 SvpManager::allocSvpIndex() {
  Kest::Bitmap* const bitmap = svpBitmap().ptr();
  // The count includes the reserved entries. With a table size of 8 and bits 0, 1 and 3 set, five
  // more indexes can be given before the count reaches 8 and the allocation fails.
  if (!bitmap || bitmap->numBitsInSetState() >= svpTableSize()) {
    svpAllocFailuresInc();
    return kInvalidSvp;
  }
  Qit::I64 const found = bitmap->findClearBitInRange(0, bitmap->size() - 1, Kest::HBitmap::preferAny);
  // A search without a clear bit gives a negative result, which must be caught before the cast to
  // 16 bits would turn it into a plausible index.
  if (found < 0) {
    svpAllocFailuresInc();
    return kInvalidSvp;
  }
  Qit::U16 const index = static_cast<Qit::U16>(found);
  // The bit is set at once, so that the next search cannot find the same index.
  bitmap->setBit(index);
  svpAllocRequestsInc();
  return index;
}

// Accepts kInvalidSvp and ignores it, so the result of a failed allocation can be passed back
// unchecked. Otherwise pass only an index that allocSvpIndex gave: clearing a reserved bit would
// put a default entry's index back into the pool.
void SvpManager::freeSvpIndex(Qit::U16 svpIndex) {
  if (svpIndex == kInvalidSvp) return;
  svpFreeRequestsInc();
  if (auto const& bitmap = svpBitmap(); bitmap && svpIndex < bitmap->size()) bitmap->clearBit(svpIndex);
}

SourceVpParam sourceVpParam(SourceVpFields const& f) {
  SourceVpParam p;
  p.entryIdIs(f.entryId);
  p.vfiIs(f.vfi);
  p.cmlFlagsNewIs(f.cmlFlagsNew);
  p.cmlFlagsMoveIs(f.cmlFlagsMove);
  p.disableVlanChecksIs(f.disableVlanChecks);
  p.networkPortIs(f.networkPort);
  p.classIdIs(f.classId);
  p.tpidEnableIs(f.tpidEnable);
  p.srcModidIs(f.srcModid);
  p.srcPortIs(f.srcPort);
  p.deletionIs(f.deletion);
  p.programHwIs(f.programHw);
  p.ipv4EnabledIs(f.ipv4Enabled);
  p.ipv6EnabledIs(f.ipv6Enabled);
  // The trust mode shrinks to one flag: any mode other than trustDscp gives false. The three
  // profiles below are copied whatever the mode is.
  p.trustDscpIs(f.trustStatus.trustMode() == SvpManager::Trust::trustDscp);
  p.trustDscpProfileIs(f.trustStatus.dscpProfile());
  p.trustCosProfileIs(f.trustStatus.cosProfile());
  p.remapProfileIs(f.trustStatus.remapProfile());
  p.flexCtrPoolIdIs(f.flexCtrPoolId);
  p.flexCtrOffsetModeIs(f.flexCtrOffsetMode);
  p.flexCtrBaseCounterIdxIs(f.flexCtrBaseCounterIdx);
  return p;
}

SourceVpParam SvpManager::buildSvpParam(Qit::U32 entryId, Qit::U16 vfi, Qit::U8 cmlFlagsNew,
                                        Qit::U8 cmlFlagsMove, bool networkPort, Qit::U16 classId,
                                        Qit::U8 tpidEnable, Qit::U8 srcModid, Qit::U8 srcPort,
                                        bool ipv4Enabled, bool ipv6Enabled, Trust const& trustStatus,
                                        bool disableVlanChecks, bool deletion, bool programHw,
                                        Qit::U8 flexCtrPoolId, Qit::U16 flexCtrBaseCounterIdx,
                                        Qit::U8 flexCtrOffsetMode) const {
  // The values are matched to the members of SourceVpFields by position. Neighbours of the same
  // type, such as srcModid and srcPort or the two IP flags, could be swapped without an error, so
  // a change of member order must be repeated here and in the positional postSourceVpCommand.
  return sourceVpParam({entryId, vfi, cmlFlagsNew, cmlFlagsMove, networkPort, classId, tpidEnable, srcModid,
                        srcPort, ipv4Enabled, ipv6Enabled, trustStatus, disableVlanChecks, deletion,
                        programHw, flexCtrPoolId, flexCtrBaseCounterIdx, flexCtrOffsetMode});
}

void SvpManager::postSourceVpCommand(SourceVpParam const& p) {
  using Blinklog::arg;
  BLINKLOG_LIST(
      8,
      "postSourceVpCommand entryId: %u vfi: %u networkPort: %d ipv4: %d ipv6: %d deletion: %d programHw: %d "
      "flexCtrPool: %u base: %u mode: %u",
      {arg(p.entryId()), arg(static_cast<Qit::U16>(p.vfi())), arg(p.networkPort()), arg(p.ipv4Enabled()),
       arg(p.ipv6Enabled()), arg(p.deletion()), arg(p.programHw()), arg(p.flexCtrPoolId()),
       arg(p.flexCtrBaseCounterIdx()), arg(p.flexCtrOffsetMode())});
  QTRACE(vfiTrace(), 3, "postSourceVpCommand" << p.qitStrep());
  if (!cmdRingManager) return;  // never made: nothing was initialized, nothing is posted
  cmdRingManager->postSourceVpCommand(p);
}

void SvpManager::postSourceVpCommand(Qit::U32 entryId, Qit::U16 vfi, Qit::U8 cmlFlagsNew,
                                     Qit::U8 cmlFlagsMove, bool networkPort, Qit::U16 classId,
                                     Qit::U8 tpidEnable, Qit::U8 srcModid, Qit::U8 srcPort, bool ipv4Enabled,
                                     bool ipv6Enabled, Trust const& trustStatus, bool disableVlanChecks,
                                     bool deletion, bool programHw, Qit::U8 flexCtrPoolId,
                                     Qit::U16 flexCtrBaseCounterIdx, Qit::U8 flexCtrOffsetMode) {
  postSourceVpCommand(
      sourceVpParam({entryId, vfi, cmlFlagsNew, cmlFlagsMove, networkPort, classId, tpidEnable, srcModid,
                     srcPort, ipv4Enabled, ipv6Enabled, trustStatus, disableVlanChecks, deletion, programHw,
                     flexCtrPoolId, flexCtrBaseCounterIdx, flexCtrOffsetMode}));
}

namespace {

// The by-name record's values in the named fields of a SOURCE_VP record.
SourceVpFields svpParamFields(SvpManager::SvpParamArgs const& args) {
  // The names bind to the tuple of values by position, so this list must keep its order and
  // length; from here on the fields are assigned by name.
  auto const& [entryId, vfi, cmlFlagsNew, cmlFlagsMove, networkPort, classId, tpidEnable, srcModid, srcPort,
               ipv4Enabled, ipv6Enabled, trustStatus, disableVlanChecks, deletion, programHw, flexCtrPoolId,
               flexCtrBaseCounterIdx, flexCtrOffsetMode] = args.values;
  return {.entryId = entryId,
          .vfi = vfi,
          .cmlFlagsNew = cmlFlagsNew,
          .cmlFlagsMove = cmlFlagsMove,
          .networkPort = networkPort,
          .classId = classId,
          .tpidEnable = tpidEnable,
          .srcModid = srcModid,
          .srcPort = srcPort,
          .ipv4Enabled = ipv4Enabled,
          .ipv6Enabled = ipv6Enabled,
          .trustStatus = trustStatus,
          .disableVlanChecks = disableVlanChecks,
          .deletion = deletion,
          .programHw = programHw,
          .flexCtrPoolId = flexCtrPoolId,
          .flexCtrBaseCounterIdx = flexCtrBaseCounterIdx,
          .flexCtrOffsetMode = flexCtrOffsetMode};
}

}  // namespace

SourceVpParam SvpManager::byNameBuildSvpParam(SvpParamArgs const& args) const {
  return sourceVpParam(svpParamFields(args));
}

void SvpManager::byNamePostSourceVpCommand(SvpParamArgs const& args) {
  postSourceVpCommand(sourceVpParam(svpParamFields(args)));
}

// Serves default entries 1 and 3, and entry 1 again when its counter changes. The IP flags follow
// VFI forwarding. Fields not named here keep the record's defaults, so a caller that wants a
// counter sets it on the returned record.
SourceVpFields SvpManager::networkDefaultFields(Qit::U32 entryId) const {
  bool const vfi = vfiForwarding();
  return {.entryId = entryId,
          .networkPort = true,
          .classId = 2,
          .tpidEnable = 8,
          .ipv4Enabled = vfi,
          .ipv6Enabled = vfi,
          .trustStatus = globalTrust(false),
          .disableVlanChecks = true,
          .programHw = true};
}

// Entry 2 is posted only when the chip forwards through VFIs, so the IP flags are simply true here
// rather than following the mode.
SourceVpFields SvpManager::accessDefaultFields() const {
  return {.entryId = 2,
          .networkPort = false,
          .classId = 1,
          .tpidEnable = 9,
          .ipv4Enabled = true,
          .ipv6Enabled = true,
          .trustStatus = globalTrust(true),
          .disableVlanChecks = true,
          .programHw = true};
}

// The request has one set of CML flags, used both for new and for moved addresses. No counter is
// filled in: addVtepFlexCounter sets it afterwards, and removeVtepFlexCounter relies on its
// absence.
SourceVpFields SvpManager::vtepFields(Qit::U32 index, RemoteVtepConfigEntry const& req,
                                      Trust const& trust) const {
  bool const vfi = vfiForwarding();
  return {.entryId = index,
          .cmlFlagsNew = req.cmlFlags(),
          .cmlFlagsMove = req.cmlFlags(),
          .networkPort = true,
          .classId = req.classId(),
          .tpidEnable = 8,
          .ipv4Enabled = vfi,
          .ipv6Enabled = vfi,
          .trustStatus = trust,
          .disableVlanChecks = true,
          .programHw = true};
}

// The VLAN id is used as the VFI, so VLAN 100 gives vfi 100. The trust is a default-made one, not
// the global trust of the default entries.
SourceVpFields SvpManager::vlanFields(Qit::U32 index, Bridging::VlanId vlan) {
  return {.entryId = index,
          .vfi = vlan.value(),
          .networkPort = false,
          .classId = 1,
          .tpidEnable = 9,
          .ipv4Enabled = true,
          .ipv6Enabled = true,
          .trustStatus = Trust(),
          .disableVlanChecks = true,
          .programHw = true};
}

// ---- start and default entries ----

void SvpManager::handleInitialized() {
  QTRACE(vfiTrace(), 8, "handleInitialized");
  BLINKLOG(8, "handleInitialized");
  // Leaves initialized() false, so that a later call can still do the whole start-up.
  if (!cmdRingManager) {
    QTRACE(vfiTrace(), 3, "Table managers not initialized yet");
    return;
  }
  // A second run would make the bitmap anew and forget every index handed out since the first.
  if (initialized()) {
    QTRACE(vfiTrace(), 3, "SourceVp manager already initialized");
    BLINKLOG(3, "SourceVp manager already initialized");
    return;
  }
  Qit::Ptr<Kest::Bitmap> const bitmap = svpBitmapIs(0, svpTableSize(), Kest::HBitmap::stateClear);
  // Searches start at index 0, so the reserved bits must be set before anything is allocated.
  // Entries 1 and 3 are the network defaults; index 2 is reserved later, in handleDefaultSvps, and
  // only with VFI forwarding.
  bitmap->setBit(0);
  bitmap->setBit(1);
  bitmap->setBit(3);
  if (svpShimStatus()) svpShimStatus()->edgeVportStatusDelAll();
  // Entries left from before a restart are dealt with first, so that their deletions are posted
  // ahead of the defaults and the replayed requests, which may use the same indexes.
  if (restarting) reconstructFromShadow();
  // Must precede handleDefaultSvps, which returns at once while this is false.
  initializedIs(true);
  handleDefaultSvps();
  if (auto const table = cmdRingManager->sourceVpTable()) table->initializedIs(true);
  // The replays come after the defaults because by then the reserved indexes, including 2 where it
  // applies, are out of the pool.
  handleVfiEdgeVport();
  handleEdgeVport();
  handleRemoteVtep();
  // VLAN requests present before start-up are replayed too, so that every request has its result.
  handleVlanVport();
}

SvpManager::Trust SvpManager::globalTrust(bool cos) const {
  Trust t;
  // The mode is trustDscp even without a trust status record; only the profiles then stay at their
  // defaults. `cos` chooses what goes into the cosProfile field: globalCosProfile when true,
  // defDscpProfile when false.
  t.trustModeIs(Trust::trustDscp);
  if (auto const& q = qosTrustStatus()) {
    t.dscpProfileIs(static_cast<Qit::U16>(q->dscpTableProfile()));
    t.cosProfileIs(static_cast<Qit::U16>(cos ? q->globalCosProfile() : q->defDscpProfile()));
  }
  return t;
}

void SvpManager::handleDefaultSvps() {
  if (!initialized()) return;
  QTRACE(vfiTrace(), 8, "handleDefaultSvps");
  BLINKLOG(8, "handleDefaultSvps");
  postSourceVpCommand(sourceVpParam(networkDefaultFields(1)));
  if (vfiForwarding()) {
    // Reserved only here, so on a chip without VFI forwarding index 2 stays available to ordinary
    // requests.
    svpBitmap()->setBit(2);
    postSourceVpCommand(sourceVpParam(accessDefaultFields()));
  }
  // Writes entry 1 a second time, with its counter, if the default VTEP already has an assignment.
  // If not, it posts nothing and the plain entry above stands.
  handleDefaultNetworkSvpFlexCounter(true);
  postSourceVpCommand(sourceVpParam(networkDefaultFields(3)));
}

// Walks the entries the table still holds as valid after a restart and posts a deletion for each.
// It does not touch the index bitmap, so these indexes remain free for the requests replayed
// afterwards.
void SvpManager::reconstructFromShadow() {
  QTRACE(vfiTrace(), 8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  auto const table = cmdRingManager->sourceVpTable();
  if (!table) return;
  // Stops at the smaller of the two sizes: with a manager size of 8 and a table of 4 entries, only
  // 0 to 3 are read.
  for (Qit::U32 i = 0; i < svpTableSize() && i < table->maxEntries(); ++i) {
    if (!table->isEntryValid(i)) continue;
    QTRACE(vfiTrace(), 1, "EntryId " << i << " " << table->getParam(i).qitStrep());
    table->updateValidEntryOnRestart(i, i);
    // The deletion is posted with programHw false and carries only the index and the network flag;
    // the old contents appear in the trace above and are not sent again.
    postSourceVpCommand(
        sourceVpParam({.entryId = i, .networkPort = true, .deletion = true, .programHw = false}));
  }
}

}  // namespace KeldaL2
