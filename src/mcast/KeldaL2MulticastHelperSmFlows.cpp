// The multicast reactor machine's flow port groups: one reference-counted L2MC group per distinct port list
// of the flow-programmed L2 rules.
#include <cstdint>

#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Reference.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

Qit::Ptr<FlowL2Mcast> MulticastHelperSm::flowL2McastIds(Ozo::OzoPortList const& portList) const {
  auto const it = flowL2McastIds_.find(portList);
  return it == flowL2McastIds_.end() ? nullptr : it->second;
}

// Storing null removes the entry, so the map holds no null records and a null from
// flowL2McastIds() means that the port list has no group.
void MulticastHelperSm::flowL2McastIdsIs(Ozo::OzoPortList const& portList,
                                         Qit::Ptr<FlowL2Mcast> const& record) {
  if (!record)
    flowL2McastIds_.erase(portList);
  else
    flowL2McastIds_[portList] = record;
}

Qit::Ptr<FlowL2Mcast> MulticastHelperSm::flowL2McastIdsDel(Ozo::OzoPortList const& portList) {
  auto const it = flowL2McastIds_.find(portList);
  if (it == flowL2McastIds_.end()) return nullptr;
  Qit::Ptr<FlowL2Mcast> const record = it->second;
  flowL2McastIds_.erase(it);
  return record;
}

// Flows with the same port list share one group. The first request creates it with a count of 1; a
// second with refCount set gets the same id and raises the count to 2, so two releases are needed
// before it is destroyed. With update set, the existing group is also written again under its id.
Qit::I64 MulticastHelperSm::createOrUpdateFlowL2Mcast(Qit::String8 const& name,
                                                      Ozo::OzoPortList const& portList, bool update,
                                                      bool refCount) {
  MTRACE(3, " createOrUpdateFlowL2Mcast flow %s l2McRequest %s", name.c_str(),
         portList.stringValue().c_str());
  if (Qit::Ptr<FlowL2Mcast> const record = flowL2McastIds(portList)) {
    MTRACE(3, "createOrUpdateFlowL2Mcast flowL2mc %llx",
           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record.ptr())));
    Qit::I64 result = record->mcastId();
    if (refCount) record->refCountInc(1);
    if (update) result = createFlowL2Mcast(name, portList, true);
    return result;
  }
  MTRACE(3, "createOrUpdateFlowL2Mcast name %s portList %s", name.c_str(), portList.stringValue().c_str());
  // refCount is not looked at here, as a new record starts with a count of 1 for its first flow.
  return createFlowL2Mcast(name, portList, false);
}

Qit::I64 MulticastHelperSm::createFlowL2Mcast(Qit::String8 const& name, Ozo::OzoPortList const& portList,
                                              bool update) {
  MTRACE(3, " createFlowL2Mcast flow %s", name.c_str());
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  QIT_ASSERT_TEXT(h, "mcastHelper()");
  OzoTypes::Bitmap b;
  for (auto const& [intf, flag] : portList.entries()) {
    MTRACE(3, "createFlowL2Mcast processing port %s", intf.stringValue().c_str());
    OzoTypes::BitmapPosition const pos = h->intfToBitmapPositionMapper()->intfToBitmapPosition(intf);
    // A port without a bitmap position is left out and the others are kept; if no port has one,
    // the group is still created, with an empty bitmap.
    if (pos.invalid) continue;
    b.bitSet(pos);
  }
  if (update) {
    Qit::Ptr<FlowL2Mcast> const record = flowL2McastIds(portList);
    QIT_ASSERT_TEXT(record, "flowL2McastIds( portList )");
    Qit::Ptr<HardwareL2McastBitmap> const group = hardwareL2McastBitmapFactory(b, h.ptr());
    // The bitmap object is new but takes over the recorded id, so the flows that use the group
    // keep a valid id while its ports are rewritten.
    group->groupIndexIs(record->mcastId());
    h->writeGroupToHardware(group);
    return record->mcastId();
  }
  Qit::Ptr<HardwareL2McastBitmap> const group = hardwareL2McastBitmapFactory(b, h.ptr());
  MTRACE(3, "createFlowL2Mcast hwbmp %s",
         Qit::referenceToStrep(Qit::Ptr<HardwareL2McastBitmap const>(group)).c_str());
  // Has to come before the write and before groupIndex() is read for the record. The record is
  // stored last, so if an exception leaves this function earlier, no entry remains and a later
  // release finds nothing.
  group->createL2MulticastEntry();
  h->writeGroupToHardware(group);
  Qit::Ptr<FlowL2Mcast> const record = flowL2McastFactory();
  record->mcastIdIs(group->groupIndex());
  record->refCountIs(1);
  flowL2McastIdsIs(portList, record);
  return group->groupIndex();
}

void MulticastHelperSm::deleteOrUpdateFlowL2Mcast(Qit::String8 const& name,
                                                  Ozo::OzoPortList const& portList) {
  MTRACE(3, "deleteOrUpdateFlowL2Mcast l2mcrequest %s", portList.stringValue().c_str());
  Qit::Ptr<FlowL2Mcast> const record = flowL2McastIds(portList);
  // A flow whose request failed for lack of a group id holds no reference.
  if (!record) {
    MTRACE(3, "deleteOrUpdateFlowL2Mcast flow %s holds no group: nothing to release", name.c_str());
    return;
  }
  MTRACE(3, "deleteOrUpdateFlowL2Mcast flowL2mc %llx",
         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record.ptr())));
  // One reference is given back per call; the group stays while other flows hold it. At zero the
  // hardware group goes first and the map entry second, and the local pointer keeps the record
  // alive throughout.
  record->refCountDec(1);
  if (record->refCount() > 0) return;
  deleteFlowL2Mcast(name, record->mcastId());
  flowL2McastIdsDel(portList);
}

void MulticastHelperSm::deleteFlowL2Mcast(Qit::String8 const& name, Qit::I64 const& l2McIndex) {
  McastId const id(l2McIndex);
  MTRACE(3, " deleteFlowL2Mcast %s, Mcast ID: %lld", name.c_str(), id.value());
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  QIT_ASSERT_TEXT(h, "mcastHelper()");
  // An id already among the recycled ones has been given back, so destroying it a second time is
  // skipped.
  if (h->recycledMcastIdIteratorConst().isMemberOf(id.value())) return;
  h->destroyGroupInHardware(id);
}

}  // namespace KeldaL2
