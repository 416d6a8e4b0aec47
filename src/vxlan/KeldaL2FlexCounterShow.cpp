// The flex counter owner's debug dumps: the counter assignments and values of the VNI and VTEP counter
// features, written fragment by fragment to the requester's descriptor.

#include <set>
#include <string>
#include <vector>

#include "Qit/Reference.h"
#include "Qit/Trace.h"
#include "common/KeldaL2FdWrite.h"
#include "vxlan/KeldaL2FlexCounter.h"
#include "vxlan/KeldaL2FlexCounterSources.h"

namespace KeldaL2 {

namespace {

// The VNI that stands for none; a VNI of the map never is it.
constexpr Qit::U32 kNoVni = 16777216;

// Forwards the arguments unchanged through C varargs, so each caller must cast its values to
// exactly the type the format names, as the casts at the call sites do.
template <class... Args>
void put(Qit::U32 socket, char const* format, Args... args) {
  printFd(static_cast<int>(socket), format, args...);
}
// Overload resolution prefers this non-template for a call without arguments. The text passes
// through "%s", so a percent sign in it is printed and not read as a conversion.
void put(Qit::U32 socket, char const* text) { printFd(static_cast<int>(socket), "%s", text); }

// The cast gives null both for a missing manager and for one that does not implement the
// interface, so callers have a single pointer to test.
VniCounterSourceIf const* vniSource(FlexCounterAgentIf const* agent) {
  return agent ? dynamic_cast<VniCounterSourceIf const*>(agent->flexCounterVfiManager()) : nullptr;
}
RemoteVtepSvpSourceIf const* svpSource(FlexCounterAgentIf const* agent) {
  return agent ? dynamic_cast<RemoteVtepSvpSourceIf const*>(agent->flexCounterSvpManager()) : nullptr;
}
// Appends the keys of the status collection to out without clearing it; a null record adds
// nothing.
void vtepAddresses(Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const> const& record,
                   std::vector<Nexo::IpAddr>& out) {
  if (!record) return;
  for (auto it = record->herVtepStatusIteratorConst(); it; ++it) out.push_back(it.key());
}

}  // namespace

// Writes one counter as a small dictionary. Without an initialized counter both fields are -1,
// which a reader can tell from a real count of 0; octets and pkts are then ignored. The keys are
// in single quotes, so the text reads as a Python-style literal and a strict JSON parser rejects
// it.
void KeldaL2FlexCounter::dprintfFlexCounterValueInJson(Qit::U32 socket, bool cntInitialized,
                                                       Qit::U64 const& octets, Qit::U64 const& pkts) const {
  if (!cntInitialized) {
    put(socket, " { 'nbytes': -1, 'npackets': -1 } ");
    return;
  }
  put(socket, " { ");
  // The casts make the arguments match %llu whatever the underlying type of Qit::U64 is. The width
  // pads on the right: 42 is written as "42" and three spaces.
  put(socket, "'nbytes' : %-5llu, ", static_cast<unsigned long long>(octets));
  put(socket, "'npackets' : %-5llu", static_cast<unsigned long long>(pkts));
  put(socket, " } ");
}

// Writes a block of maxOffset consecutive counters keyed by offset, not by table index. With
// cntIdx 40 and maxOffset 4 it reads indexes 40 to 43 and prints them under keys 0 to 3. A null
// table still yields every key, each with -1 values, so the shape of the output does not depend on
// the table.
void KeldaL2FlexCounter::showFlexCountersValues(Qit::U32 socket, CounterTablePtr const& cntTbl,
                                                Qit::U32 cntIdx, Qit::U32 maxOffset) const {
  put(socket, " { ");
  for (Qit::U16 offset = 0; offset < maxOffset; ++offset) {
    put(socket, "%u : ", static_cast<unsigned>(offset));
    if (cntTbl) {
      FlexCounters::QuillFlexCounter entry;
      // The handler is inside the loop, so a corrupted entry costs only its own value and the
      // remaining offsets are still read.
      try {
        entry = cntTbl->counter(FlexCounters::CounterIndex(cntIdx + offset, 0));
      } catch (Kimbo::CorruptionDetectedException const& e) {
        // The table is reached through a pointer to const, but reporting the corruption is a
        // non-const call, hence the cast. This is the one place where this otherwise read-only
        // method acts on the table.
        const_cast<FlexCounters::CounterTable&>(*cntTbl).corruptionDetected(e.msg());
        entry = FlexCounters::CounterTable::defaultEntry();
      }
      // Passes true after a caught corruption as well, so such an entry shows the default entry's
      // numbers and not -1.
      dprintfFlexCounterValueInJson(socket, true, entry.octets(), entry.pkts());
    } else {
      dprintfFlexCounterValueInJson(socket, false, 0, 0);
    }
    put(socket, ",");
  }
  put(socket, " }");
}

// Shared by the ingress and egress dumps, which differ only in the counter info they pass. The VFI
// index and the counter fields are resolved independently: either part may be -1 while the other
// holds values.
void KeldaL2FlexCounter::showVniCounterInfo(Qit::U32 socket, Vxlan::Vni vni,
                                            KeldaCounterInfoPtr const& keldaCntInfo) const {
  VniCounterSourceIf const* const vfi = vniSource(unicastAgent());
  bool hasVfi = false;
  Qit::U32 vfiIndex = 0;
  if (vfi) {
    // Raises the VLAN range error for a VNI without a VLAN, before anything is written.
    Bridging::VlanId const vlan(vfi->vniToVlan(vni).value());
    hasVfi = vfi->vfiIndex(vlan, vfiIndex);
  }
  put(socket, " { ");
  if (hasVfi) {
    put(socket, "\"vfiIndex\" : %-10u ,", vfiIndex);
  } else {
    put(socket, "\"vfiIndex\" : -1,");
  }
  // Both conditions are needed: a null info has nothing to read, and the none value 16777216 (2 to
  // the 24th, one above the largest 24-bit VNI) never shows an assignment.
  if (keldaCntInfo && vni.value() != kNoVni) {
    put(socket, "\"poolId\" : %-5u ,", static_cast<unsigned>(keldaCntInfo->poolId()));
    put(socket, "\"offsetMode\" : %-5u ,", static_cast<unsigned>(keldaCntInfo->offsetMode()));
    put(socket, "\"baseCounterIndex\" : %-5u ", static_cast<unsigned>(keldaCntInfo->baseCounterIdx()));
  } else {
    put(socket, "\"poolId\" : -1,");
    put(socket, "\"offsetMode\" : -1,");
    put(socket, "\"baseCounterIndex\" : -1");
  }
  put(socket, " }");
}

// Looks up the VNI in the given feature's status and narrows the result to the Kelda type. Null
// comes back for a null status, for no info and for info of another type; callers treat the three
// alike.
KeldaL2FlexCounter::KeldaCounterInfoPtr KeldaL2FlexCounter::vniCounterInfo(VniStatus const* status,
                                                                           Vxlan::Vni vni) const {
  if (!status) return nullptr;
  auto const info = status->vniCounterInfo(vni);
  return KeldaCounterInfoPtr(dynamic_cast<KeldaCommon::FlexCounter::KeldaCounterInfo const*>(info.ptr()));
}

void KeldaL2FlexCounter::showVniIngressCounterInfo(Qit::U32 socket, Vxlan::Vni vni) const {
  KeldaCounterInfoPtr const info = vniCounterInfo(vniIngressFlxCntStatus().ptr(), vni);
  QTRACE(flexCounterTrace(), 7,
         "showVniIngressCounterInfo"
             << " vni =" << vni << ": keldaCntInfo = " << Qit::referenceToStrep(info));
  showVniCounterInfo(socket, vni, info);
}

void KeldaL2FlexCounter::showVniEgressCounterInfo(Qit::U32 socket, Vxlan::Vni vni) const {
  KeldaCounterInfoPtr const info = vniCounterInfo(vniEgressFlxCntStatus().ptr(), vni);
  QTRACE(flexCounterTrace(), 8,
         "showVniEgressCounterInfo"
             << " vni =" << vni << ": keldaCntInfo = " << Qit::referenceToStrep(info));
  showVniCounterInfo(socket, vni, info);
}

namespace {

// Returns the VNIs in the order the source supplies them. Without a source the list is empty, and
// the dumps then print only their outer braces.
std::vector<Vxlan::Vni> mappedVnis(FlexCounterAgentIf const* agent) {
  std::vector<Vxlan::Vni> vnis;
  if (VniCounterSourceIf const* const vfi = vniSource(agent)) vfi->mappedVnis(vnis);
  return vnis;
}

}  // namespace

// Every entry is followed by a comma, the last one too, so a consumer has to accept a trailing
// comma.
void KeldaL2FlexCounter::showVniIngressFlexCountersSummary(Qit::U32 socket) const {
  put(socket, " { ");
  for (Vxlan::Vni const vni : mappedVnis(unicastAgent())) {
    put(socket, "\"%d\" : ", static_cast<int>(vni.value()));
    showVniIngressCounterInfo(socket, vni);
    put(socket, ", ");
  }
  put(socket, " } \n\n\n");
}

void KeldaL2FlexCounter::showVniEgressFlexCountersSummary(Qit::U32 socket) const {
  QTRACE(flexCounterTrace(), 8,
         "showVniEgressFlexCountersSummary"
             << " uses socket :" << socket);
  put(socket, " { ");
  for (Vxlan::Vni const vni : mappedVnis(unicastAgent())) {
    put(socket, "\"%d\" : ", static_cast<int>(vni.value()));
    showVniEgressCounterInfo(socket, vni);
    put(socket, ", ");
  }
  put(socket, " } \n\n\n");
}

// Writes the live and the snapshot block of each mapped VNI for one feature. The feature id
// selects status, child machine and block size together. For an id other than the two handled, all
// three keep their defaults, so each VNI is still listed but with empty blocks.
void KeldaL2FlexCounter::showVniFlexCountersValues(Qit::U32 socket, FlexCounters::FeatureId ftId) const {
  QTRACE(flexCounterTrace(), 8,
         "showVniFlexCountersValues"
             << " featureId =" << ftId);
  VniStatus const* status = nullptr;
  Ozo::FlexCounter::VniFlexCounterSm const* child = nullptr;
  Qit::U32 offsets = 0;
  if (ftId == FlexCounters::VniIngress_) {
    status = vniIngressFlxCntStatus().ptr();
    // The control machine may be absent, so it is tested before its child is asked for; a null
    // child later leaves both tables null.
    child = vniIngressFlxCntCtrlSm() ? vniIngressFlxCntCtrlSm()->vniFlexCounterSm().ptr() : nullptr;
    offsets = vniIngressOffset();
  } else if (ftId == FlexCounters::VniEgress_) {
    status = vniEgressFlxCntStatus().ptr();
    child = vniEgressFlxCntCtrlSm() ? vniEgressFlxCntCtrlSm()->vniFlexCounterSm().ptr() : nullptr;
    offsets = vniEgressOffset();
  }
  put(socket, " { ");
  for (Vxlan::Vni const vni : mappedVnis(unicastAgent())) {
    KeldaCounterInfoPtr const info = vniCounterInfo(status, vni);
    // Both tables are declared inside the loop and so start null for each VNI. A VNI without info
    // therefore prints -1 values and cannot show the tables of the VNI before it.
    CounterTablePtr live;
    CounterTablePtr snapshot;
    Qit::U32 first = 0;
    if (info) {
      // The key pairs the feature with the table key from the VNI's own info, and the same key
      // finds both the live and the snapshot table.
      Ozo::FlexCounter::CounterTableKey const key(ftId, info->tableKey());
      if (child) {
        live = child->counterTable(key);
        snapshot = child->snapshotTable(key);
      }
      first = info->baseCounterIndex();
    }
    QTRACE(flexCounterTrace(), 0,
           "showVniFlexCountersValues"
               << " check point 3 ");
    put(socket, "\"%d\" : ", static_cast<int>(vni.value()));
    put(socket, "{ 'counterValues': ");
    showFlexCountersValues(socket, live, first, offsets);
    put(socket, ", 'snapShotValues': ");
    showFlexCountersValues(socket, snapshot, first, offsets);
    put(socket, "}, ");
  }
  put(socket, " } \n\n\n");
}

// The VTEP counterpart of vniCounterInfo: null without a status, without info for the address, or
// when the info is not of the Kelda type.
KeldaL2FlexCounter::KeldaCounterInfoPtr KeldaL2FlexCounter::vtepCounterInfo(Nexo::IpAddr const& vtep) const {
  if (!vtepDecapFlxCntStatus()) return nullptr;
  auto const info = vtepDecapFlxCntStatus()->vtepCounterInfo(vtep);
  return KeldaCounterInfoPtr(dynamic_cast<KeldaCommon::FlexCounter::KeldaCounterInfo const*>(info.ptr()));
}

void KeldaL2FlexCounter::showVtepDecapCounterInfo(Qit::U32 socket, Nexo::IpAddr vtep) const {
  KeldaCounterInfoPtr const info = vtepCounterInfo(vtep);
  QTRACE(flexCounterTrace(), 8,
         "showVtepDecapCounterInfo"
             << " vtep =" << vtep << ": keldaCntInfo = " << Qit::referenceToStrep(info));
  put(socket, " { ");
  Qit::U16 svp = 0;
  // The SVP index is written only if the source exists and has an entry for this address; svp is
  // not read when the lookup returns false.
  if (RemoteVtepSvpSourceIf const* const svps = svpSource(unicastAgent());
      svps && svps->remoteVtepSvp(vtep, svp)) {
    put(socket, "'svpIndex' : %-5u ,", static_cast<unsigned>(svp));
  } else {
    put(socket, "'svpIndex' : -1,");
  }
  if (info) {
    put(socket, "'poolId' : %-5u ,", static_cast<unsigned>(info->poolId()));
    put(socket, "'offsetMode' : %-5u ,", static_cast<unsigned>(info->offsetMode()));
    put(socket, "'baseCounterIndex' : %-5u ", static_cast<unsigned>(info->baseCounterIdx()));
  } else {
    put(socket, "'poolId' : -1,");
    put(socket, "'offsetMode' : -1,");
    put(socket, "'baseCounterIndex' : -1");
  }
  put(socket, " }");
}

// Does the work of both value dumps; the snapshot flag picks the table and the name in the trace.
void KeldaL2FlexCounter::showVtepOffsets(Qit::U32 socket, Nexo::IpAddr const& vtep, bool snapshot) const {
  KeldaCounterInfoPtr const info = vtepCounterInfo(vtep);
  QTRACE(flexCounterTrace(), 8,
         (snapshot ? "showVtepDecapSnapshotValues" : "showVtepDecapCounterValues")
             << " vtep =" << vtep << ": keldaCntInfo = " << Qit::referenceToStrep(info));
  Ozo::FlexCounter::VtepFlexCounterSm const* const child =
      vtepDecapFlxCntCtrlSm() ? vtepDecapFlxCntCtrlSm()->vtepFlexCounterSm().ptr() : nullptr;
  CounterTablePtr table;
  // The table is set only when info is non-null. The loop below relies on this: it reads info's
  // base index only in the branch where table is non-null.
  if (info && child) {
    Ozo::FlexCounter::CounterTableKey const key(child->config() ? child->config()->featureId() : 0,
                                                info->tableKey());
    table = snapshot ? child->snapshotTable(key) : child->counterTable(key);
  }
  put(socket, " { ");
  for (Qit::U16 offset = 0; offset < vtepDecapOffset(); ++offset) {
    put(socket, "%u : ", static_cast<unsigned>(offset));
    if (!table) {
      dprintfFlexCounterValueInJson(socket, false, 0, 0);
    } else {
      FlexCounters::QuillFlexCounter entry;
      try {
        // The base index plus the offset selects the counter: base 12 gives indexes 12, 13 and 14
        // for a block of three.
        entry = table->counter(FlexCounters::CounterIndex(info->baseCounterIndex() + offset, 0));
      } catch (Kimbo::CorruptionDetectedException const& e) {
        const_cast<FlexCounters::CounterTable&>(*table).corruptionDetected(e.msg());
        entry = FlexCounters::CounterTable::defaultEntry();
      }
      dprintfFlexCounterValueInJson(socket, true, entry.octets(), entry.pkts());
    }
    put(socket, ",");
  }
  put(socket, " }");
}

void KeldaL2FlexCounter::showVtepDecapCounterValues(Qit::U32 socket, Nexo::IpAddr vtep) const {
  showVtepOffsets(socket, vtep, false);
}

void KeldaL2FlexCounter::showVtepDecapSnapshotValues(Qit::U32 socket, Nexo::IpAddr vtep) const {
  showVtepOffsets(socket, vtep, true);
}

// Walks the VTEPs of two sources and calls body once for each key written. Body must write the
// value and its trailing comma, since only the key is written here.
template <class Body>
void KeldaL2FlexCounter::showVteps(Qit::U32 socket, Body const& body) const {
  put(socket, " { ");
  std::set<std::string> written;
  std::vector<Nexo::IpAddr> first;
  std::vector<Nexo::IpAddr> second;
  if (FlexCounterAgentIf const* const agent = unicastAgent()) {
    if (auto const hw = agent->flexCounterVxlanHwStatusDir()) hw->vtepAddresses(first);
    vtepAddresses(agent->flexCounterHerVtepStatusDir(), second);
  }
  for (Nexo::IpAddr const& vtep : first) {
    std::string const text = vtep.stringValue();
    put(socket, "'%s' : ", text.c_str());
    body(vtep);
    // Records the address in text form, which is what the second loop compares. If the first
    // source gives A and the second gives A and B, A is printed once, from the first, and B
    // follows.
    written.insert(text);
  }
  for (Nexo::IpAddr const& vtep : second) {
    std::string const text = vtep.stringValue();
    if (written.count(text)) continue;
    put(socket, "'%s' :", text.c_str());
    body(vtep);
    // Also drops repeats within the second source.
    written.insert(text);
  }
  put(socket, " } \n\n\n");
}

void KeldaL2FlexCounter::showVtepDecapFlexCountersSummary(Qit::U32 socket) const {
  showVteps(socket, [&](Nexo::IpAddr const& vtep) {
    showVtepDecapCounterInfo(socket, vtep);
    put(socket, ", ");
  });
}

// Nests two blocks under each VTEP, live values first and then the snapshot. Each call looks up
// the counter info and table again, so the two blocks are separate reads.
void KeldaL2FlexCounter::showVtepDecapFlexCountersValues(Qit::U32 socket) const {
  showVteps(socket, [&](Nexo::IpAddr const& vtep) {
    put(socket, "{ 'counterValues': ");
    showVtepDecapCounterValues(socket, vtep);
    put(socket, ", 'snapShotValues': ");
    showVtepDecapSnapshotValues(socket, vtep);
    put(socket, "}, ");
  });
}

}  // namespace KeldaL2
