// Remote tunnel endpoint SVPs: a key of the SVP shim configuration becomes a remote VTEP request; its result
// reaches the SVP shim status and the VXLAN L2 state's `remoteVtepSvpList` (SVP -> endpoint), which the MAC
// side reads when it learns over VXLAN. The DSCP profiles of every request follow the trust status.
#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"
#include "mcast/KeldaL2McastTypes.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

constexpr Qit::U16 kRemoteVtepClassId = 2;
// Stands for having no SVP, both when the manager has no result for a key and when the shim status
// holds none.
constexpr Qit::U16 kNoSvp = 0xffff;

}  // namespace

// Example: a VTEP moves from SVP 12 to 40. Entry 12 goes if it still names this VTEP, then 40 is
// written. If 12 has meanwhile been given to another VTEP, the key comparison fails and that entry
// stays.
void VxlanHelperVniSm::remoteVtepSvpRecorded(KeldaCentral::RemoteVtepKey const& key, Qit::U16 newSvp,
                                             Qit::U16 oldSvp) {
  // A VTEP whose SVP changed leaves no entry under its old SVP, so that a reused SVP never names it.
  if (oldSvp != newSvp && vxlanL2State()->remoteVtepSvpListIteratorConst().isMemberOf(oldSvp) &&
      vxlanL2State()->remoteVtepSvpList(oldSvp) == key) {
    vxlanL2State()->remoteVtepSvpListDel(oldSvp);
  }
  vxlanL2State()->remoteVtepSvpListIs(newSvp, key);
}

RemoteVtepConfigEntry VxlanHelperVniSm::remoteVtepRequest(KeldaCentral::RemoteVtepKey const& key) const {
  // The mode is read when the request is built, so a request already written keeps its old
  // learning mode until something rebuilds it.
  Qit::U8 const cml = vxlanL2State()->dataPathLearningDisabled() ? cmlNone : cmlHwLearn;
  // Without a trust status both profiles are 0, and the request is still made.
  Qit::U32 const table = qosTrustStatus() ? qosTrustStatus()->dscpTableProfile() : 0;
  Qit::U32 const def = qosTrustStatus() ? qosTrustStatus()->defDscpProfile() : 0;
  return RemoteVtepConfigEntry(key, cml, kRemoteVtepClassId, table, def);
}

// To have the SVP in the same pass, the result is read straight after the request is written. An
// answer that comes later is picked up by handleRemoteVtepSvpStatus.
void VxlanHelperVniSm::handleRemoteVtepSvpRequest(KeldaCentral::RemoteVtepKey const& key) {
  if (!svpShimStatus()) return;
  bool const live = svpShimConfig() && svpShimConfig()->remoteVtepConfigIteratorConst().isMemberOf(key);
  auto resultSvp = [&] {
    return svpStatus() && svpStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)
               ? svpStatus()->remoteVtepStatus(key).virtualPort().vpIndex()
               : kNoSvp;
  };
  Qit::U16 svp = kNoSvp;
  if (live) {
    // The SVP held so far must be read before the shim status is overwritten below, as it tells
    // remoteVtepSvpRecorded which entry to drop.
    Qit::U16 const before = svpShimStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)
                                ? svpShimStatus()->remoteVtepStatus(key).virtualPort().vpIndex()
                                : kNoSvp;
    if (svpConfig()) svpConfig()->remoteVtepConfigIs(remoteVtepRequest(key));
    svp = resultSvp();
    remoteVtepSvpRecorded(key, svp, before);
    svpShimStatus()->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(key, svp));
  } else {
    // The SVP is looked up before the request is withdrawn, because the list is keyed by SVP and
    // the result may go with the request.
    svp = resultSvp();
    svpShimStatus()->remoteVtepStatusDel(key);
    if (svpConfig()) svpConfig()->remoteVtepConfigDel(key);
    vxlanL2State()->remoteVtepSvpListDel(svp);
  }
  QTRACE(vxlanSmTrace(), 8,
         "handleRemoteVtepSvpRequest"
             << " vtepKey: " << key << " live: " << live << " dataPathLearningDisabled: "
             << vxlanL2State()->dataPathLearningDisabled() << " svp: " << svp);
}

void VxlanHelperVniSm::handleRemoteVtepSvpRequest() {
  if (!initialized() || !svpShimConfig()) return;
  for (auto it = svpShimConfig()->remoteVtepConfigIteratorConst(); it; ++it)
    handleRemoteVtepSvpRequest(it.key());
}

void VxlanHelperVniSm::handleRemoteVtepSvpStatus(KeldaCentral::RemoteVtepKey const& key) {
  if (!svpShimStatus()) return;
  // A vanished result changes nothing here: the shim status and the list are cleared when the
  // configuration key goes, in handleRemoteVtepSvpRequest.
  if (!svpStatus() || !svpStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)) {
    QTRACE(vxlanSmTrace(), 8,
           "handleRemoteVtepSvpStatus"
               << " svpStatus deleted, nothing to do");
    return;
  }
  KeldaCentral::RemoteVtepStatusEntry const result = svpStatus()->remoteVtepStatus(key);
  Qit::U16 const newSvp = result.virtualPort().vpIndex();
  bool const shimHeld = svpShimStatus()->remoteVtepStatusIteratorConst().isMemberOf(key);
  Qit::U16 const oldSvp = shimHeld ? svpShimStatus()->remoteVtepStatus(key).virtualPort().vpIndex() : kNoSvp;
  // Stops when the shim already has this SVP, as it has once handleRemoteVtepSvpRequest wrote the
  // same answer. It also stops when there is neither a held entry nor an SVP, as both sides are
  // then 0xffff.
  if (oldSvp == newSvp) return;
  remoteVtepSvpRecorded(key, newSvp, oldSvp);
  if (shimHeld) svpShimStatus()->remoteVtepStatusDel(key);
  svpShimStatus()->remoteVtepStatusIs(result);
}

void VxlanHelperVniSm::handleRemoteVtepSvpStatus() {
  if (!initialized() || !svpStatus()) return;
  for (auto it = svpStatus()->remoteVtepStatusIteratorConst(); it; ++it) handleRemoteVtepSvpStatus(it.key());
}

void VxlanHelperVniSm::handleQosProfile() {
  QTRACE(vxlanSmTrace(), 8,
         "VxlanHelperVniSm:: "
             << "handleQosProfile");
  if (!initialized() || !svpConfig()) return;
  // Requests are rebuilt from their keys alone, so this pass also brings in the current learning
  // mode.
  for (auto it = svpConfig()->remoteVtepConfigIteratorConst(); it; ++it)
    svpConfig()->remoteVtepConfigIs(remoteVtepRequest(it.key()));
}

}  // namespace KeldaL2
