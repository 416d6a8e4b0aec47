// The VTEP flex counters of the SVP manager: each VTEP's counter assignment written into its SOURCE_VP
// entry; the default VTEP's (0.0.0.0) into default entry 1.
#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "vfi/KeldaL2VfiTrace.h"

namespace KeldaL2 {

// Gives null when there is no counter status record, and also when the stored object is not a
// KeldaCounterInfo, since dynamic_cast turns both a null and a foreign type into null. The add
// paths check membership first and then assert that the result is not null.
KeldaCommon::FlexCounter::KeldaCounterInfo const* SvpManager::vtepCounterInfo(Nexo::IpAddr vtep) const {
  if (!vtepFlxCntStatus()) return nullptr;
  return dynamic_cast<KeldaCommon::FlexCounter::KeldaCounterInfo const*>(
      vtepFlxCntStatus()->vtepCounterInfo(vtep).ptr());
}

bool SvpManager::hasFlexCounter(Nexo::IpAddr vtep) const {
  bool const has = vtepFlxCntStatus() && vtepFlxCntStatus()->vtepCounterInfoIteratorConst().isMemberOf(vtep);
  QTRACE(vfiTrace(), 1,
         "hasFlexCounter"
             << " vtep: " << vtep << " " << int(has));
  return has;
}

// Tells whether a result is stored for the VTEP. On false, `svp` keeps the caller's value; on true
// it holds the stored index as it stands, which is not compared with 65535 here.
bool SvpManager::remoteVtepSvp(Nexo::IpAddr const& vtep, Qit::U16& svp) const {
  KeldaCentral::RemoteVtepKey const key = KeldaCentral::RemoteVtepKey::single(vtep);
  if (!svpStatus() || !svpStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)) return false;
  svp = svpStatus()->remoteVtepStatus(key).virtualPort().vpIndex();
  return true;
}

// Decides by the present state, not by the kind of event: a VTEP that is in the collection now is
// added or rewritten, one that is absent is removed. A missing status record counts as absence, so
// the same call serves additions, changes and removals.
void SvpManager::handleVtepFlexCounter(Nexo::IpAddr vtep) {
  QTRACE(vfiTrace(), 1,
         "handleVtepFlexCounter"
             << " vtep: " << vtep);
  bool const deletion =
      !vtepFlxCntStatus() || !vtepFlxCntStatus()->vtepCounterInfoIteratorConst().isMemberOf(vtep);
  QTRACE(vfiTrace(), 2,
         "handleVtepFlexCounter"
             << " deletion: " << int(deletion));
  if (deletion)
    removeVtepFlexCounter(vtep);
  else
    addVtepFlexCounter(vtep);
}

// Replays the assignments that exist now. The keys come from the collection itself, so a VTEP
// whose assignment has gone is not visited; its removal has to come through the call with an
// address.
void SvpManager::handleVtepFlexCounter() {
  QTRACE(vfiTrace(), 1, "handleVtepFlexCounter");
  if (!initialized() || !vtepFlxCntStatus()) return;
  for (auto it = vtepFlxCntStatus()->vtepCounterInfoIteratorConst(); it; ++it)
    handleVtepFlexCounter(it.key());
}

namespace {

// The SOURCE_VP entry of a single VTEP, or 65535 when it has none (traced).
Qit::U16 vtepSvp(SvpStatus const* status, KeldaCentral::RemoteVtepKey const& key, Nexo::IpAddr vtep) {
  if (!status || !status->remoteVtepStatusIteratorConst().isMemberOf(key)) {
    QTRACE(vfiTrace(), 1, " Vtep: " << vtep << " not in SvpStatus");
    BLINKLOG(1, " Vtep: %s not in SvpStatus", vtep.stringValue());
    return KeldaCentral::VirtualPort::invalidVirtualPort();
  }
  return status->remoteVtepStatus(key).virtualPort().vpIndex();
}

}  // namespace

void SvpManager::addVtepFlexCounter(Nexo::IpAddr vtep) {
  QTRACE(vfiTrace(), 1,
         "addVtepFlexCounter"
             << " vtep: " << vtep);
  if (vtep.isZero()) {
    handleDefaultNetworkSvpFlexCounter(true);
    return;
  }
  KeldaCentral::RemoteVtepKey const key = KeldaCentral::RemoteVtepKey::single(vtep);
  // Without a result there is no entry to write yet. The call to vtepSvp is made only for its
  // trace and log, and the return comes before the assertions below, which hold only for a VTEP
  // that has been programmed.
  if (!svpStatus() || !svpStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)) {
    vtepSvp(svpStatus().ptr(), key, vtep);
    return;
  }
  auto const* info = vtepCounterInfo(vtep);
  QIT_ASSERT_TEXT(info != nullptr, "vtepFlxCntInfo");
  RemoteVtepConfigEntry const req =
      svpConfig() ? svpConfig()->remoteVtepConfig(key) : RemoteVtepConfigEntry();
  // A lookup of a missing request yields the default value, for which operator! is true, so
  // `!!req` demands a stored request behind the stored result.
  QIT_ASSERT_TEXT(!!req, "!!rvtep");
  Qit::U16 const svp = vtepSvp(svpStatus().ptr(), key, vtep);
  if (svp == kInvalidSvp) return;
  // The command carries the whole entry, not just the counter, so the VTEP's flags, class and
  // trust are filled in again from its request before the three counter fields are set.
  SourceVpFields f = vtepFields(svp, req, vtepTrust(req));
  f.flexCtrPoolId = info->poolId();
  f.flexCtrBaseCounterIdx = info->baseCounterIdx();
  f.flexCtrOffsetMode = info->offsetMode();
  postSourceVpCommand(sourceVpParam(f));
}

void SvpManager::removeVtepFlexCounter(Nexo::IpAddr vtep) {
  QTRACE(vfiTrace(), 1,
         "removeVtepFlexCounter"
             << " vtep: " << vtep);
  if (vtep.isZero()) {
    handleDefaultNetworkSvpFlexCounter(false);
    return;
  }
  KeldaCentral::RemoteVtepKey const key = KeldaCentral::RemoteVtepKey::single(vtep);
  Qit::U16 const svp = vtepSvp(svpStatus().ptr(), key, vtep);
  if (svp == kInvalidSvp) return;
  // Unlike the add path, this one does not assert the request: if it is already gone, the default
  // one is used, with cmlFlags 0 and classId 0. The counter fields stay as vtepFields leaves them,
  // which is what drops the assignment.
  RemoteVtepConfigEntry const req =
      svpConfig() ? svpConfig()->remoteVtepConfig(key) : RemoteVtepConfigEntry();
  postSourceVpCommand(sourceVpParam(vtepFields(svp, req, vtepTrust(req))));
}

void SvpManager::handleDefaultNetworkSvpFlexCounter(bool add) {
  QTRACE(vfiTrace(), 1,
         "handleDefaultNetworkSvpFlexCounter"
             << " add: " << int(add));
  // These zeros are what a removal posts. With `add` true they are replaced by the assignment of
  // the default VTEP, or nothing is posted when it has none, so that entry 1 stays as it was last
  // written.
  Qit::U8 pool = 0, mode = 0;
  Qit::U16 base = 0;
  if (add) {
    Nexo::IpAddr const any;
    if (!vtepFlxCntStatus() || !vtepFlxCntStatus()->vtepCounterInfoIteratorConst().isMemberOf(any)) {
      QTRACE(vfiTrace(), 3, "defaultSvp not present in vtepFlxCntInfo");
      return;
    }
    auto const* info = vtepCounterInfo(any);
    QIT_ASSERT_TEXT(info != nullptr, "vtepFlxCntInfo");
    pool = info->poolId();
    mode = info->offsetMode();
    base = info->baseCounterIdx();
  }
  SourceVpFields f = networkDefaultFields(1);
  f.flexCtrPoolId = pool;
  f.flexCtrBaseCounterIdx = base;
  f.flexCtrOffsetMode = mode;
  postSourceVpCommand(sourceVpParam(f));
}

}  // namespace KeldaL2
