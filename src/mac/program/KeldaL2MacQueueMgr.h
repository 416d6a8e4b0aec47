// KeldaL2::KeldaL2MacQueueMgr: the MAC command queue of the MAC address state machine, and the fan-out of
// each MAC command to the chip modules.
//
// Role on the MAC road: the MAC helper hands every add, multicast add and delete (a KeldaMacAddrCmd with a
// fresh transaction id and the modules to reach in `reqBitmap`) to `handleAddrOp`, which keeps at most one
// live operation per MAC table key: an older operation on the key (overflow, in progress or pending) is
// dropped or marked not valid, and the new command inherits its modules. The queue base starts pending
// commands from its clock through `writeToHw`: a flush goes to the MAC table shadow's background flush;
// an address command goes to `writeToHw` of the programmer of every requested module, in module id order.
// Each module's answer arrives through `handleModCmdResponse` and moves the module's bit from `reqBitmap`
// to `successBitmap`, or records the failure kind in the failure bitmaps and the helper's counters. When
// every requested module has answered, `processKeldaMacAddrCmdCompletion` applies the modules that
// succeeded to the shadow (`writeToHwShadow`), and removes a fully successful command from progress; a
// failed one stays in progress holding exactly its failed modules. `handleModule` widens queued commands
// to an inserted module, and narrows every command to a removed one, completing those that waited only
// for it.
//
// It is the MacQueueMgrIf through which the MAC table shadow queues its own commands and reports a finished
// flush. Owns nothing beyond the base's collections; borrows the helper (plain pointer, the helper owns it),
// and through it the module programmers and the MAC table shadow.
//
// Invariants: a command's `failureBitmap()` is a subset of its `reqBitmap`; a command is complete exactly
// when the two are equal. After `handleAddrOp` the key maps to the new command in `pendingAddrOp` and to
// nothing in `inProgAddrOp` or `overflowAddrOp`. A not valid command never removes its key's in-progress
// entry. An answer for a transaction not in progress is traced and dropped.
#pragma once

#include <cstdint>
#include <map>

#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoMacProgrammer.h"
#include "Qit/LogHandle.h"
#include "Qit/Ptr.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

class KeldaL2MacAddrSmHelperIf;

class KeldaL2MacQueueMgr final : public Ozo::OzoMacProgrammer, public MacQueueMgrIf {
  KELDA_SCHAN_REFLECT(Ozo::OzoMacProgrammer, "KeldaL2::KeldaL2MacQueueMgr", "handleAddrOp", "writeToHw",
                      "writeToHwShadow", "handleModule", "processKeldaMacAddrCmdCompletion",
                      "handleFlushOpCompleted", "handleModCmdResponse", "macHelper")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  static Qit::Ptr<KeldaL2MacQueueMgr> KeldaL2MacQueueMgrIs(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                                                           KeldaL2MacAddrSmHelperIf* helper);
  KeldaL2MacQueueMgr(Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaL2MacAddrSmHelperIf* helper);

  KeldaL2MacAddrSmHelperIf* macHelper() const { return macHelper_; }

  void handleAddrOp(CmdPtr const& cmd) override;
  // The MAC table shadow's entry (its LAG conversion and flush worker call the queue through MacQueueMgrIf).
  void handleAddrOp(Qit::Ptr<KeldaMacAddrCmd> const& cmd) override { handleAddrOp(CmdPtr(cmd)); }
  Ozo::MacProgramStatus writeToHw(CmdPtr const& cmd) override;
  void writeToHwShadow(CmdPtr const& cmd) override;

  void handleModCmdResponse(std::uint64_t const& transactionId, KeldaCentral::ModId modId,
                            std::uint32_t tblIndex, Ozo::MacProgramStatus status);
  void processKeldaMacAddrCmdCompletion(Qit::Ptr<KeldaMacAddrCmd> const& cmd);
  void handleModule(KeldaCentral::ModId modId, bool inserted);
  void handleFlushOpCompleted() override;

  // The entries a module has not taken: per module id, the add commands that wait in progress after that
  // module failed them (each retried by the queue base), and how many of those found its table full.
  struct NotTaken {
    std::uint32_t entries = 0;
    std::uint32_t tableFull = 0;
  };
  std::map<std::uint32_t, NotTaken> entriesNotTaken() const;

 private:
  // The completion of a command the caller holds (`processKeldaMacAddrCmdCompletion`'s work).
  void complete(Qit::Ptr<KeldaMacAddrCmd> const& c);
  // `writeToHwShadow`'s work for a command the caller holds as the shadow takes it (inline in the
  // completion: no second counted pointer and no call per command).
  void shadowWrite(Qit::Ptr<KeldaMacAddrCmd> const& c);

  KeldaL2MacAddrSmHelperIf* const macHelper_;
};

// The resource messages of a VXLAN router MAC the chips could not take, and took again; defined with the
// MAC address state machine.
Qit::LogHandle& keldaVxlanRoutingResourceFull();
Qit::LogHandle& keldaVxlanRoutingResourceNormal();

}  // namespace KeldaL2
