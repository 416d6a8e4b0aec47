// KeldaL2::KeldaMacAddrCmd: one MAC request of the system, the shared bookkeeping of one add, delete or
// flush across every chip module it goes to.
//
// The MAC address state machine makes one per request (a fresh transaction id, the modules to program in
// `reqBitmap`); the MAC command queue keeps it while it is pending or in progress; each module's MAC table
// programmer builds its S-channel insert or delete from it and records the module's answer in the
// bitmaps; the queue completes it into the MAC table shadow and drops it. The record does no hardware
// work.
//
// The forwarding library's part (Ozo::IndirectAccessMacCmd) holds the operation (MAC command types 0 to
// 8), the key, the interface, the entry type, the multicast group index and the transaction id. This part
// adds what the chips need to write an entry (class id, destination kind, chip port or LAG, VXLAN
// information, all fixed at construction), the source virtual ports a port or LAG flush also covers
// (`flushSvpList`, counted; held beside the record, since only such a flush has one), and the per-module
// result as five 64-bit module bitmaps (module m at bit m):
//
//   reqBitmap          asked and not yet succeeded        successBitmap      answered 0 (success)
//   genericErrBitmap   answered a failure, parity errors included
//   parityErrorBitmap  answered 1 (parity error)          tblFullBitmap      answered 3 (table full)
//
// Every setter is a plain store of the whole value; `failureBitmap()` is the or of the three failure
// bitmaps. Once every module has answered, reqBitmap equals failureBitmap().
#pragma once

#include <cstdint>

#include "KeldaCentral/KeldaPortTypes.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/BlockAlloc.h"
#include "Qit/GenericIf.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "schan/KeldaL2SchanReflect.h"
#include "types/KeldaL2L2EntryFields.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"
#include "types/KeldaL2VxlanSvpList.h"

namespace KeldaL2 {

// A MAC command's values by name, in the constructor's order: the forwarding library's part (operation, key,
// interface, entry type, multicast group index, transaction id), then what the chips need to write the
// entry. Callers fill it with designated initializers.
struct MacAddrCmdFields {
  Ozo::IndirectAccessMacCmdType op;
  Ozo::MacEntryKey key;
  Nexo::IntfId intf;
  Bridging::EntryType entryType;
  std::int64_t groupIndex;
  std::uint64_t transactionId;
  std::uint32_t classId;
  PortType portType;
  KeldaCentral::KeldaPortId sp;
  KeldaCentral::KeldaLag lag;
  VxlanInfo vxlInfo;
};

class KeldaMacAddrCmd final : public Ozo::IndirectAccessMacCmd, public Qit::BlockAlloc<KeldaMacAddrCmd> {
  KELDA_SCHAN_REFLECT(Ozo::IndirectAccessMacCmd, "KeldaL2::KeldaMacAddrCmd", "classId", "portType", "sp",
                      "lag", "vxlInfo", "flushSvpList", "reqBitmap", "successBitmap", "genericErrBitmap",
                      "parityErrorBitmap", "tblFullBitmap", "failureBitmap", "failureLogged",
                      "clearFailureBitmapForModule", "clearAllFailureBitmaps")
  QIT_PLAIN_TYPE_RECORD()
  // Builds one from a generic list of the eleven constructor arguments, in order.
  static Qit::Ptr<KeldaMacAddrCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  KeldaMacAddrCmd(Ozo::IndirectAccessMacCmdType op, Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
                  Bridging::EntryType entryType, std::int64_t const& groupIndex,
                  std::uint64_t const& transactionId, std::uint32_t classId, PortType portType,
                  KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag, VxlanInfo vxlInfo)
      : KeldaMacAddrCmd(MacAddrCmdFields{op, key, intf, entryType, groupIndex, transactionId, classId,
                                         portType, sp, lag, vxlInfo}) {}
  explicit KeldaMacAddrCmd(MacAddrCmdFields const& f)
      : IndirectAccessMacCmd(f.op, f.key, f.intf, f.entryType, f.groupIndex, f.transactionId),
        classId_(f.classId),
        portType_(f.portType),
        sp_(f.sp),
        lag_(f.lag),
        vxlInfo_(f.vxlInfo) {}

  std::uint32_t classId() const { return classId_; }
  PortType portType() const { return portType_; }
  KeldaCentral::KeldaPortId const& sp() const { return sp_; }
  KeldaCentral::KeldaLag lag() const { return lag_; }
  VxlanInfo vxlInfo() const { return vxlInfo_; }
  // The entry an insert of this request writes: the key's MAC and VLAN, entry type, group index as the
  // multicast index, class id and destination.
  L2EntryFields entryFields() const {
    return {key().mac(), key().vlanId().value(), entryType(), groupIndex(), classId_, portType_, sp_, lag_,
            vxlInfo_};
  }

  // Only a port or LAG flush over VXLAN entries carries a list: a command that has one holds it beside
  // itself (flushSvpListHeld_), so that the add commands a table download holds by the hundred thousand
  // carry no empty pointer for it.
  Qit::Ptr<VxlanSvpList> const& flushSvpList() const {
    return flushSvpListHeld_ ? heldFlushSvpList() : noFlushSvpList_;
  }
  void flushSvpListIs(Qit::Ptr<VxlanSvpList> const& list) {
    if (list || flushSvpListHeld_) flushSvpListHeldIs(list);
  }

  std::uint64_t reqBitmap() const { return reqBitmap_; }
  void reqBitmapIs(std::uint64_t v) { reqBitmap_ = v; }
  std::uint64_t successBitmap() const { return successBitmap_; }
  void successBitmapIs(std::uint64_t v) { successBitmap_ = v; }
  std::uint64_t genericErrBitmap() const { return genericErrBitmap_; }
  void genericErrBitmapIs(std::uint64_t v) { genericErrBitmap_ = v; }
  std::uint64_t parityErrorBitmap() const { return parityErrorBitmap_; }
  void parityErrorBitmapIs(std::uint64_t v) { parityErrorBitmap_ = v; }
  std::uint64_t tblFullBitmap() const { return tblFullBitmap_; }
  void tblFullBitmapIs(std::uint64_t v) { tblFullBitmap_ = v; }
  bool failureLogged() const { return failureLogged_; }
  void failureLoggedIs(bool v) { failureLogged_ = v; }

  std::uint64_t failureBitmap() const { return genericErrBitmap_ | parityErrorBitmap_ | tblFullBitmap_; }
  // Clears module `modId` (taken modulo 64) in the three failure bitmaps.
  void clearFailureBitmapForModule(std::uint16_t modId);
  void clearAllFailureBitmaps();

  ~KeldaMacAddrCmd() override {
    if (flushSvpListHeld_) flushSvpListForget();
  }

 private:
  Qit::Ptr<VxlanSvpList> const& heldFlushSvpList() const;
  void flushSvpListHeldIs(Qit::Ptr<VxlanSvpList> const& list);
  void flushSvpListForget() noexcept;
  static inline Qit::Ptr<VxlanSvpList> const noFlushSvpList_{};

  // First, in the free bytes at the end of the base record, so that no member leaves a gap: a table
  // download holds one per entry at once.
  bool failureLogged_ = false;
  bool flushSvpListHeld_ = false;  // its flush list is held beside it (once set, until it goes)
  std::uint32_t const classId_;
  PortType const portType_;
  KeldaCentral::KeldaPortId const sp_;
  KeldaCentral::KeldaLag const lag_;
  VxlanInfo const vxlInfo_;
  std::uint64_t reqBitmap_ = 0;
  std::uint64_t successBitmap_ = 0;
  std::uint64_t genericErrBitmap_ = 0;
  std::uint64_t parityErrorBitmap_ = 0;
  std::uint64_t tblFullBitmap_ = 0;
};

// Inline: a table download makes one per entry, and its arguments, passed through a call, are written to
// the stack and read back once more than the record needs.
inline Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdFactory(MacAddrCmdFields const& fields) {
  return new KeldaMacAddrCmd(fields);
}
// The same with the values in order: one call onto the record.
inline Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdFactory(
    Ozo::IndirectAccessMacCmdType op, Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
    Bridging::EntryType entryType, std::int64_t const& groupIndex, std::uint64_t const& transactionId,
    std::uint32_t classId, PortType portType, KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
    VxlanInfo vxlInfo) {
  return keldaMacAddrCmdFactory(MacAddrCmdFields{op, key, intf, entryType, groupIndex, transactionId, classId,
                                                 portType, sp, lag, vxlInfo});
}

}  // namespace KeldaL2
