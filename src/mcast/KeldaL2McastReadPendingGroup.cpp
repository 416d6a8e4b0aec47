/*
 * Builds the read-back record of one multicast group, with its id fixed at construction, and hands
 * out one raw bitmap per module, creating it on first demand.
 */
#include "mcast/KeldaL2McastReadPendingGroup.h"

namespace KeldaL2 {

ReadPendingMcastGroup::ReadPendingMcastGroup(McastId const& mcastId) { mcastIdIs(mcastId); }

ReadPendingMcastGroup::~ReadPendingMcastGroup() = default;

Qit::Ptr<ReadPendingMcastGroup> readPendingMcastGroupFactory(McastId const& mcastId) {
  return new ReadPendingMcastGroup(mcastId);
}

Qit::Ptr<ReadPendingMcastGroup> ReadPendingMcastGroup::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "ReadPendingMcastGroup", 1);
  return readPendingMcastGroupFactory(a.at<McastId>(0, "mcastId"));
}

Qit::Ptr<RawUnitBitmap> ReadPendingMcastGroup::rawUnitBmpIs(KeldaCentral::ModId modId, Qit::U32 maxPorts) {
  // The held bitmap wins over `maxPorts`: asking for module 3 with 64 ports and then with 128
  // returns the same bitmap both times.
  if (Qit::Ptr<RawUnitBitmap> held = rawUnitBmp(modId)) return held;
  return newRawUnitBmp(modId, maxPorts);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::ReadPendingMcastGroup, "KeldaL2::ReadPendingMcastGroup", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaL2::SchanReadPendingOperation, "KeldaL2::SchanReadPendingOperation", "")
