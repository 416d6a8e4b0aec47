// KeldaL2::FlushSm: the MAC table shadow's background flush worker.
//
// Role: the MAC command queue hands every flush command (port, LAG, VLAN, port or LAG on one VLAN, or
// everything: MAC command types 3 to 8) to the shadow's `flush`, which forwards it here. `flush` answers busy
// and arms the worker; the loop then runs time slices (`processBacklog`, through the Kest::CodefBase base),
// each walking the shadow's flush indexes (or, for a flush of everything, the shadow itself) and asking the
// MAC address state machine to remove every dynamic entry not yet being deleted (`removeHost`), until
// `Qit::now()` reaches the slice's stop time (start + 2.0 s). A slice that stops keeps a bookmark, the first
// key not yet examined; the next slice resumes there (at the first key after it when it went meanwhile).
// When the walk ends the worker tells the queue manager (`handleFlushOpCompleted`), and `flush` answers
// success when the queue offers the same command (same transaction id) again.
//
// Owns its held request and its bookmark; borrows the shadow (which owns the worker). Invariants: `status`
// is smIdle until the first slice, smBusy while a walk is under way, smDone once the walk of
// `workingOnTransactionId` has finished; a command of another transaction replaces the held one in any
// state and restarts the walk at the next slice. A flush of a port or VLAN flush type whose VLAN is not 1
// to 4094 is refused at `flush` with a trace and answered as failed (4); the worker does not take it up.
#pragma once

#include <cstdint>

#include "Kest/CodefBase.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/Enum.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "common/KeldaL2TypeRecord.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace KeldaL2 {

class MacTblShadow;

// Where a stopped walk resumes: the first key not yet examined and, for a flush of a whole VLAN, the
// interface whose list holds it. `valid` false makes the next walk start from the beginning.
class FlushBookmark : public Qit::Value {
 public:
#define KELDAL2_FLUSH_BOOKMARK_ATTRS(A)                                   \
  A(SCALAR, key, Key, ::Bridging::MacVlanPair, ::Bridging::MacVlanPair()) \
  A(SCALAR, valid, Valid, bool, false)                                    \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, ::Nexo::IntfId())
  QIT_VALUE(FlushBookmark, Qit::Value, "KeldaL2::FlushBookmark", KELDAL2_FLUSH_BOOKMARK_ATTRS)
#undef KELDAL2_FLUSH_BOOKMARK_ATTRS
};
inline Qit::String8 valueToStrep(FlushBookmark const& v) { return v.qitStrep(); }

class FlushSm : public Kest::CodefBase {
 public:
#define KELDAL2_FLUSH_SM_STATUS(E) \
  E(smIdle, 0)                     \
  E(smBusy, 1)                     \
  E(smDone, 2)
  QIT_NESTED_ENUM(FlushSmStatus, Qit::U32, "FlushSm::FlushSmStatus", KELDAL2_FLUSH_SM_STATUS)
#undef KELDAL2_FLUSH_SM_STATUS

#define KELDAL2_FLUSH_SM_ATTRS(A)                                                                        \
  A(SCALAR, status, Status, FlushSmStatus, smIdle)                                                       \
  A(SCALAR, flushReq, FlushReq, ::Qit::Ptr<::Ozo::IndirectAccessMacCmd>, nullptr)                        \
  A(SCALAR, workingOnTransactionId, WorkingOnTransactionId, ::Qit::U64, 0)                               \
  A(SCALAR, bookmark, Bookmark, ::KeldaL2::FlushBookmark, ::KeldaL2::FlushBookmark())                    \
  A(SCALAR, initialized, Initialized, bool, false)                                                       \
  A(OPERATION, handleInitialized, HandleInitialized)                                                     \
  A(OPERATION, macTblShadow, MacTblShadow)                                                               \
  A(NAMED_OP, flush, Flush, ("cmd"), ::Qit::Ptr<::Ozo::IndirectAccessMacCmd>)                            \
  A(OPERATION, backlogSize, BacklogSize)                                                                 \
  A(NAMED_OP, processBacklog, ProcessBacklog, ("startTime"), ::Qit::Seconds)                             \
  A(NAMED_OP, removeIfValidDynamicEntry, RemoveIfValidDynamicEntry, ("stopTime", "key"), ::Qit::Seconds, \
    ::Bridging::MacVlanPair)
  QIT_DECLARE(FlushSm, Kest::CodefBase, "KeldaL2::FlushSm", KELDAL2_FLUSH_SM_ATTRS)
#undef KELDAL2_FLUSH_SM_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  static constexpr Qit::Seconds timeQuantum = 2.0;

  // The framework factory: a worker on `clock` for `macTblShadow`.
  static Qit::Ptr<FlushSm> FlushSmIs(Qit::Ptr<Qit::Clock const> const& clock, MacTblShadow* macTblShadow);
  FlushSm(Qit::Ptr<Qit::Clock const> const& clock, MacTblShadow* macTblShadow);
  // By type name, from "clock" and "macTblShadow" (the shadow as an interface bound to it or as its counted
  // pointer; neither may be null): the factory's worker, which then also holds a counted reference to that
  // shadow, since nothing else ties a worker made by name to its shadow's life.
  static Qit::Ptr<FlushSm> qitConstruct(Qit::GenericIf::List const& args);

  MacTblShadow* macTblShadow() const { return macTblShadow_; }
  // By name the shadow is read as a counted reference (it owns the worker, which holds a plain pointer).
  Qit::Ptr<MacTblShadow> byNameMacTblShadow() const;

  void handleInitialized();
  // 0 (success) when the command's transaction has finished, else 2 (busy).
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd);
  std::uint64_t backlogSize() const override;
  std::uint64_t processBacklog(Qit::Seconds const& startTime) override;
  // False when the slice's time is up (the key is not examined); otherwise removes the entry through the
  // MAC address state machine unless it is static or already marked for deletion.
  bool removeIfValidDynamicEntry(Qit::Seconds stopTime, Bridging::MacVlanPair const& key);
  // By name the same, but a key the shadow does not hold is refused with the range error naming it.
  bool byNameRemoveIfValidDynamicEntry(Qit::Seconds stopTime, Bridging::MacVlanPair const& key);

 private:
  void startWalk();
  bool walkList(Qit::Seconds stopTime, Nexo::IntfId const& intf, Bridging::VlanId vlan, bool oneVlan,
                bool resume);
  bool walkVlan(Qit::Seconds stopTime, Bridging::VlanId vlan, bool resume);
  bool walkAll(Qit::Seconds stopTime, bool resume);
  void stopAt(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf);
  void finish();

  MacTblShadow* macTblShadow_;
  // The shadow of a worker made by name, held so that it lives as long as the worker; null for the worker
  // the shadow makes and owns itself.
  Qit::Ptr<MacTblShadow> heldShadow_;
  // A flush of everything walks the shadow collection itself, whose order is its members' insertion
  // order: the walk keeps its place with a collection iterator, which moves on to the following member
  // when the one it stands on goes.
  MacAddrTblShadow::MacEntryIteratorConst allWalk_;
};

}  // namespace KeldaL2
