#include "schan/KeldaL2MacAddrCmd.h"

namespace KeldaL2 {

KeldaMacAddrCmd::KeldaMacAddrCmd(Ozo::IndirectAccessMacCmdType op, Ozo::MacEntryKey const& key, Nexo::IntfId intf,
                                 Bridging::EntryType entryType, std::int64_t const& groupIndex,
                                 std::uint64_t const& transactionId, std::uint32_t classId, PortType portType,
                                 KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag, VxlanInfo vxlInfo)
    : IndirectAccessMacCmd(op, key, std::move(intf), entryType, groupIndex, transactionId),
      classId_(classId),
      portType_(portType),
      sp_(sp),
      lag_(lag),
      vxlInfo_(vxlInfo) {}

void KeldaMacAddrCmd::clearFailureBitmapForModule(std::uint16_t modId) {
  std::uint64_t const keep = ~(std::uint64_t(1) << (modId % 64));
  genericErrBitmapIs(genericErrBitmap_ & keep);
  parityErrorBitmapIs(parityErrorBitmap_ & keep);
  tblFullBitmapIs(tblFullBitmap_ & keep);
}

void KeldaMacAddrCmd::clearAllFailureBitmaps() {
  genericErrBitmapIs(0);
  parityErrorBitmapIs(0);
  tblFullBitmapIs(0);
}

Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdFactory(Ozo::IndirectAccessMacCmdType op, Ozo::MacEntryKey const& key,
                                                 Nexo::IntfId intf, Bridging::EntryType entryType,
                                                 std::int64_t const& groupIndex, std::uint64_t const& transactionId,
                                                 std::uint32_t classId, PortType portType,
                                                 KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
                                                 VxlanInfo vxlInfo) {
  return new KeldaMacAddrCmd(op, key, std::move(intf), entryType, groupIndex, transactionId, classId, portType, sp,
                             lag, vxlInfo);
}

}  // namespace KeldaL2
