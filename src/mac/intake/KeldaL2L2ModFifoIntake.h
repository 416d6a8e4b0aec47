// KeldaL2::L2ModFifoIntake: the L2 modification FIFO reader and event filter.
//
// Road: the chip event queue's descriptor reactor calls readMacEvents once per readable pass. One read
// takes one FIFO buffer (at most 40964 bytes: a 4-byte header naming the chip unit, then records of the
// unit's chip model, 28 or 40 bytes each) into the intake's own buffer, which is allocated once. Each whole
// record is decoded into the buffer's one MacEvent (the model's MacEvent::FifoDecoder, made once per
// buffer, `decodeInto`: the same event as MacEvent::convertFromL2Mod on a fresh one, once the fields the
// filter sets are back at their fresh values), given the header's unit and filtered (l2AddrCallback):
// out-of-range indexes and invalid entries are dropped; entries that must not exist (a bridge key with a VFI
// destination, VLAN or VFI 0, a VLAN-keyed entry on a chip that forwards through VFIs) are removed from the
// chip; learns without the local-source flag are skipped; the chip's port, trunk or virtual port becomes an
// interface; the FIFO operation sets the event type. Every event that passes is queued on the MAC address
// state machine (MacEventSinkIf::newMacEventIs), whose batcher hands it on later; when the state machine
// names that batcher (MacEventSinkIf::macEventBatcher), a buffer's events are queued on it directly, the
// unit's batch found once per buffer. Counters per module
// (L2ModCounters) and for the whole intake say what happened.
//
// The FIFO's bytes are outside input (a socket in simulation): a datagram of 1 to 4 bytes, a unit of 64
// or more, a unit whose chip model has no FIFO record layout, a record the decode refuses and the bytes
// of a trailing part record are each counted and traced, never decoded and never a stop of the agent.
// A buffer of a unit without current module information is dropped whole (spurious).
//
// Owns: its state (the descriptor, once opened; the module to chip model table, 65 slots, 0 at first and
// -1 for "no current module information"; the counters) and the read buffer. Borrows: the state machine
// (plain pointer; the state machine owns the intake) and the common chip data (counted, read-only).
// The descriptor that `l2FileDesc` opened lives as long as the intake and is closed with it; one written
// from outside through `l2fdIs` belongs to whoever wrote it.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "schan/KeldaL2L2ModFifo.h"
#include "schan/KeldaL2L2ModFifoIntakeIf.h"
#include "types/KeldaL2L2ModCounters.h"
#include "types/KeldaL2MacEvent.h"

namespace KeldaL2 {

class MacEventSinkIf;

// The name of a FIFO operation code (chip/KeldaL2L2ModFifoEntry.h): "L2MOD_OP_DELETE" to
// "L2MOD_OP_BULK_AGE" for 0 to 8, "UNKNOWN" for any other code.
char const* getL2modOpString(std::uint32_t code);

class L2ModFifoIntake : public Qit::PtrInterface, public L2ModFifoIntakeIf {
 public:
  // Slots of the module to chip model table: module ids 0 to 63 and the null module id 64.
  static constexpr std::uint32_t modToModelSlots = 65;

#define KELDA_L2_MOD_FIFO_INTAKE_ATTRS(A)                                             \
  A(SCALAR, disableL2ModRead, DisableL2ModRead, bool, false)                          \
  A(ARRAY, modToModelMap, ModToModelMap, std::int32_t)                                \
  A(SCALAR, l2modNumReads, L2modNumReads, std::uint32_t, 0)                           \
  A(SCALAR, l2modSpuriousReads, L2modSpuriousReads, std::uint32_t, 0)                 \
  A(SCALAR, l2modShortReads, L2modShortReads, std::uint32_t, 0)                       \
  A(SCALAR, l2modBadUnitReads, L2modBadUnitReads, std::uint32_t, 0)                   \
  A(SCALAR, l2modNoLayoutReads, L2modNoLayoutReads, std::uint32_t, 0)                 \
  A(SCALAR, l2modTrailingBytes, L2modTrailingBytes, std::uint32_t, 0)                 \
  A(SCALAR, l2modUndecodableRecords, L2modUndecodableRecords, std::uint32_t, 0)       \
  A(SCALAR, l2modTotalEvents, L2modTotalEvents, std::uint32_t, 0)                     \
  A(SCALAR, l2modInvalidTblIndexEvents, L2modInvalidTblIndexEvents, std::uint32_t, 0) \
  A(SCALAR, l2modTotalVxlanEvents, L2modTotalVxlanEvents, std::uint32_t, 0)           \
  A(COLL, l2modCounters, L2modCounters, ::Qit::HashMap, ::KeldaCentral::ModId, ::KeldaL2::L2ModCounters)
  QIT_DECLARE(L2ModFifoIntake, Qit::PtrInterface, "KeldaL2::L2ModFifoIntake", KELDA_L2_MOD_FIFO_INTAKE_ATTRS)
#undef KELDA_L2_MOD_FIFO_INTAKE_ATTRS

  L2ModFifoIntake(MacEventSinkIf* macHelper,
                  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd);
  ~L2ModFifoIntake() override;

  MacEventSinkIf* macHelper() const { return macHelper_; }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd() const { return fcsd_; }

  // --- the chip event queue's side (L2ModFifoIntakeIf) ---
  bool l2modSimulation() const { return l2modSimulation_; }
  void l2modSimulationIs(bool simulation) override { l2modSimulation_ = simulation; }
  int l2fd() const { return l2fd_; }
  void l2fdIs(int fd) { l2fd_ = fd; }
  // The FIFO descriptor: opened (device or simulation socket) on the first call that succeeds, then cached;
  // -1 while the socket cannot be made (the chip event queue tries again later).
  int l2FileDesc() override;
  void clearModuleInfo() override;
  void handleModuleInfo(KeldaCentral::ModuleInfo const& modInfo, bool inserted) override;
  // One read of one FIFO buffer, decoded, filtered and queued.
  void readMacEvents() override;
  // The MAC address state machine that holds the intake (none for a sink without one).
  Qit::Ptr<Qit::GenericIf> ownerIf(bool isConst) override;

  // The buffer of one read of `bytes` bytes: validated, each whole record decoded and filtered. The
  // counters its records raise are stored once, after the last record (one change per counter).
  void handleBuffer(std::uint8_t const* buf, std::uint32_t bytes);
  // The filter: one decoded event of its `unit`; it may change the event before queuing it. Its counter
  // changes are stored before it returns.
  void l2AddrCallback(MacEvent& event);

 private:
  // What the records of one buffer (or one filtered event) add to the counters: the unit's counters and
  // the intake's own, stored together by `tallyStore`. Nothing the filter calls reads the counters.
  // It also carries what the filter reads of the agent and nothing that a record leads to changes (the
  // shadow's table size, whether the chips forward through VFIs): read once per buffer (`tallyFor`).
  struct Tally {
    Tally(KeldaCentral::ModId u, std::uint32_t tblSize, bool vfi)
        : unit(u), macTblSize(tblSize), vfiForwarding(vfi) {}
    KeldaCentral::ModId unit;
    std::uint32_t macTblSize;  // 0 while there is no shadow: no index is in range
    bool vfiForwarding;
    L2ModCounters counters;  // added to the unit's
    std::uint32_t totalEvents = 0;
    std::uint32_t invalidTblIndexEvents = 0;
    std::uint32_t totalVxlanEvents = 0;
    std::uint32_t undecodableRecords = 0;
    // Where the accepted events go (`queue`): the sink's batcher and the unit's batch, found at the first
    // accepted event; null while none was accepted or when the sink has no batcher to queue on directly.
    Qit::Ptr<L2ModEventSm> batcher;
    Qit::Ptr<L2ModEventSm::L2ModEvents> batch;
  };
  // Stores its tally when it goes, also when a record's handling throws (what the records before it
  // counted stays counted).
  struct TallyStore {
    TallyStore(L2ModFifoIntake& i, Tally const& t) : intake(i), tally(t) {}
    TallyStore(TallyStore const&) = delete;
    TallyStore& operator=(TallyStore const&) = delete;
    ~TallyStore() noexcept(false);
    L2ModFifoIntake& intake;
    Tally const& tally;
    int const unwinding = std::uncaught_exceptions();
  };
  Tally tallyFor(KeldaCentral::ModId unit) const;
  void filter(MacEvent& event, Tally& tally);
  // An accepted event to the sink: on its batcher's batch of the unit when it names one, else through
  // newMacEventIs.
  inline void queue(MacEvent const& event, Tally& tally);
  void tallyStore(Tally const& tally);
  void clearEntry(MacEvent const& event);
  void logUnexpected(MacEvent const& event, bool bulk);

  // The interface of the chip port resolved last, kept while the common data stays unchanged (its change
  // count): the records of one port resolve it once.
  struct PortMemo {
    KeldaCentral::KeldaModPort modPort;
    Nexo::IntfId intf;
    std::uint64_t fcsdChanges = 0;
    bool swLag = false;
    bool valid = false;
  };

  MacEventSinkIf* macHelper_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd_;
  PortMemo portMemo_;
  bool l2modSimulation_ = false;
  int l2fd_ = -1;
  int openedFd_ = -1;  // the descriptor l2FileDesc opened, closed by the destructor
  std::array<std::uint8_t, l2ModFifoBufferBytes> buffer_{};
};

}  // namespace KeldaL2
