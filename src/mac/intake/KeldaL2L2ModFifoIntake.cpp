/*
 * Turns raw buffers of L2 table change records into MAC events. readMacEvents does one read and
 * passes the bytes to handleBuffer, which finds the unit's record layout from the chip model that
 * handleModuleInfo stored, then decodes record by record. The filter drops or completes an event
 * (host, port, port type, event type), and queue puts it into the unit's batch, or straight into
 * the sink when there is no batcher. Counts gather in a Tally on the stack and reach the stored
 * counters when its TallyStore goes out of scope. Module info must be in place before a unit's
 * buffers are read, or they are dropped as spurious.
 */
#include "mac/intake/KeldaL2L2ModFifoIntake.h"

#include <unistd.h>

#include <exception>
#include <sstream>
#include <string>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "mac/intake/KeldaL2MacBridgingType.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "types/KeldaL2MacTrace.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace KeldaL2 {

namespace {

Qit::LogHandle KELDA_UNEXPECTED_L2MOD_FIFO_MAC_EVENT(
    "KELDA_UNEXPECTED_L2MOD_FIFO_MAC_EVENT", 7, "An unexpected l2mod fifo mac event is received. msg = %s",
    "An unexpected l2mod fifo mac event is received.", Qit::NoActionRequired, 0.0, 1.0, 0);

// A destination type of a bridge-keyed entry: the entry points to a VFI.
constexpr std::uint8_t vfiDestType = 2;
// The L2 table's memory id for clearL2xEntries.
constexpr std::uint32_t l2xMemId = 0;

Qit::TraceHandle& trace() { return eventHandlerTrace(); }

}  // namespace

char const* getL2modOpString(std::uint32_t code) { return l2ModOpName(code); }

L2ModFifoIntake::L2ModFifoIntake(MacEventSinkIf* macHelper,
                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd)
    : macHelper_(macHelper), fcsd_(fcsd) {
  // tallyFor, filter and queue use the sink, and filter uses the common data, without a null test
  // of their own.
  QIT_ASSERT(macHelper_ != nullptr);
  QIT_ASSERT(fcsd_);
}

L2ModFifoIntake::~L2ModFifoIntake() {
  // The device or socket this intake opened goes with it: an agent made and dropped in a process that
  // lives on (a warm restart, the harness, tests) leaves no descriptor behind.
  if (openedFd_ >= 0) close(openedFd_);
}

Qit::Ptr<Qit::GenericIf> L2ModFifoIntake::ownerIf(bool isConst) {
  return macHelper_ != nullptr ? macHelper_->ownerIf(isConst) : nullptr;
}

// Opens the FIFO on first use and returns the kept descriptor after that. A failed open stores
// nothing and returns its negative result, so the next call tries again.
int L2ModFifoIntake::l2FileDesc() {
  if (l2fd_ != -1) return l2fd_;
  int const fd = l2ModFifoOpen(l2modSimulation_);
  if (fd >= 0) {
    l2fdIs(fd);
    // Marks the descriptor as this object's own, which is what makes the destructor close it; one
    // that was already set is returned above without this mark.
    openedFd_ = fd;
  }
  return fd;
}

void L2ModFifoIntake::clearModuleInfo() {
  for (std::uint32_t m = KeldaCentral::ModId::min(); m <= KeldaCentral::ModId::max(); ++m) {
    // -1 stands for "no chip model": handleBuffer counts a buffer of such a unit as spurious and
    // drops it.
    modToModelMapIs(m, -1);
  }
}

void L2ModFifoIntake::handleModuleInfo(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  // The module id indexes the model map below, so it is checked first.
  QIT_ASSERT_TEXT(modInfo.modId().value() <= KeldaCentral::ModId::max(),
                  "modInfo.modId().value() <= KeldaCentral::ModId::max()");
  QTRACE(trace(), 0,
         "handleModuleInfo modId " << modInfo.modId() << " model " << modInfo.chipInfo.chipModel
                                   << " inserted " << (inserted ? 1 : 0));
  // Removal stores -1 rather than leaving the old model, so a buffer that was still waiting when
  // the module went is not decoded with its layout.
  modToModelMapIs(modInfo.modId().value(), inserted ? std::int32_t(modInfo.chipInfo.chipModel) : -1);
}

void L2ModFifoIntake::readMacEvents() {
  if (disableL2ModRead()) return;
  L2ModFifoReadResult const r =
      l2ModFifoRead(l2fd_, l2modSimulation_, buffer_.data(), std::uint32_t(buffer_.size()));
  // Neither result counts as a read, whereas an empty read is counted below and then ends without
  // touching the buffer.
  if (r.kind == L2ModFifoReadResult::noData || r.kind == L2ModFifoReadResult::dropped) return;
  QTRACE(trace(), 8, "readMacEvents buf size: " << r.bytes);
  l2modNumReadsInc(1);
  if (r.kind == L2ModFifoReadResult::empty) return;
  handleBuffer(buffer_.data(), r.bytes);
}

// Expects a header of l2ModFifoHeaderBytes, whose first byte is the unit, followed by records of
// one size back to back. The checks go from cheap to specific, and each rejection has its own
// counter, apart from a buffer of zero bytes, which is ignored.
void L2ModFifoIntake::handleBuffer(std::uint8_t const* buf, std::uint32_t bytes) {
  if (bytes == 0) return;
  // A header alone is short too. Past this test bytes is greater than the first offset, so the
  // unsigned bytes - offset below cannot wrap.
  if (bytes <= l2ModFifoHeaderBytes) {
    l2modShortReadsInc(1);
    QTRACE(trace(), 0, "readMacEvents: buffer of " << bytes << " bytes holds no record, dropped");
    return;
  }
  std::uint32_t const unit = buf[0];
  // Must come before the map lookup, because the byte comes from the buffer and may lie beyond the
  // last module.
  if (unit > KeldaCentral::ModId::max()) {
    l2modBadUnitReadsInc(1);
    QTRACE(trace(), 0, "readMacEvents: buffer of unit " << unit << " names no module, dropped");
    return;
  }
  std::int32_t const model = modToModelMap(unit);
  if (model == -1) {
    QTRACE(trace(), 2, "readMacEvents: read event on an out-of-date chip, unit " << unit);
    l2modSpuriousReadsInc(1);
    return;
  }
  // The model stays the same for the whole buffer: nothing that a record leads to changes module info. Its
  // decoder (record size and decode road) is looked up once.
  MacEvent::FifoDecoder const decoder = MacEvent::fifoDecoder(std::uint32_t(model));
  std::uint32_t const recordBytes = decoder.recordBytes();
  // A record size of 0 must not reach the loop: the offset would never advance and the loop would
  // never end.
  if (recordBytes == 0) {
    l2modNoLayoutReadsInc(1);
    QTRACE(trace(), 0,
           "readMacEvents: unit " << unit << " of chip model " << model
                                  << " has no FIFO record layout, dropped");
    return;
  }
  KeldaCentral::ModId const unitId(unit);
  std::uint32_t offset = l2ModFifoHeaderBytes;
  // The counters of the whole buffer are stored once, after its last record (also when a record's handling
  // throws: what the records before it counted stays counted).
  {
    Tally tally = tallyFor(unitId);
    // Declared after the tally so that it is destroyed first: its destructor still reads the
    // tally.
    TallyStore const store{*this, tally};
    // One event for the whole buffer: each record's decode writes every field a decode writes, and what
    // the filter may set on some roads only is put back at a fresh event's values before each record
    // (the rest of the event is never written here). The sink copies what it keeps.
    MacEvent event;
    event.unitIs(unitId);
    // Whole records only: a trailing part record is never decoded.
    while (bytes - offset >= recordBytes) {
      bool const decoded = decoder.decodeInto(event, buf + offset);
      // Advanced before the result is tested, so that a record that does not decode is skipped
      // instead of being tried forever.
      offset += recordBytes;
      if (!decoded) {
        ++tally.undecodableRecords;
        continue;
      }
      // Without these resets a record could carry over its predecessor's values: an unexpected
      // operation sets no event type, and a multicast or discard entry sets no port.
      event.eventTypeIs(Ozo::OzoEvent::ozoEventNone);
      event.portTypeIs(Ozo::OzoEvent::ozoPortTypeEthernet);
      if (!event.port().empty()) event.portIs(Nexo::IntfId());
      event.tunnelIdIs(0);
      filter(event, tally);
    }
  }
  // With records of 20 bytes and 50 bytes after the header, two records are decoded and the last
  // 10 bytes are counted here.
  if (offset < bytes) {
    l2modTrailingBytesInc(bytes - offset);
    QTRACE(trace(), 0,
           "readMacEvents: unit " << unit << " buffer of " << bytes << " bytes ends in a part record of "
                                  << (bytes - offset) << " bytes, dropped");
  }
}

// Clears the hardware entry at the event's own table index; does nothing when the unit has no
// programmer. The filter calls it only after the index has passed the range test.
void L2ModFifoIntake::clearEntry(MacEvent const& event) {
  KeldaSchanMacProgrammerIf* programmer = macHelper_->macProgrammerIf(event.unit());
  if (programmer != nullptr) programmer->clearL2xEntries(l2xMemId, std::uint32_t(event.tblIndex()), 1, false);
}

void L2ModFifoIntake::logUnexpected(MacEvent const& event, bool bulk) {
  // The bulk form has two spaces before "mod:".
  std::ostringstream os;
  os << " unit: " << unsigned(event.unit().value())
     << " mac address: " << event.host().macAddr().stringValue()
     << " vlanId: " << unsigned(event.host().vlanId().value()) << " keyType: " << unsigned(event.keyType())
     << " port: " << unsigned(event.portId()) << (bulk ? "  mod: " : " mod: ")
     << unsigned(event.modId().value()) << "  trunk: " << unsigned(event.trunk())
     << " trunkId: " << unsigned(event.trunkId()) << " stale: " << unsigned(event.stale())
     << " localSA: " << unsigned(event.localSA()) << " index " << unsigned(event.tblIndex()) << " operation: "
     << (bulk ? getL2modOpString(L2MOD_OP_BULK_REPLACE) : getL2modOpString(std::uint32_t(event.operation())));
  std::string const msg = os.str();
  QTRACE(
      trace(), 5,
      "l2AddrCallback" << (bulk ? " Invalid l2mod-fifo bulk event: " : " Invalid l2mod-fifo event: ") << msg);
  Qit::log(KELDA_UNEXPECTED_L2MOD_FIFO_MAC_EVENT, msg);
}

// Writes only what has changed. The unit's counters are read again at this point, not when the
// tally was made, so counts stored in between are kept.
void L2ModFifoIntake::tallyStore(Tally const& tally) {
  if (tally.undecodableRecords != 0) l2modUndecodableRecordsInc(tally.undecodableRecords);
  if (tally.totalEvents != 0) l2modTotalEventsInc(tally.totalEvents);
  if (tally.invalidTblIndexEvents != 0) l2modInvalidTblIndexEventsInc(tally.invalidTblIndexEvents);
  if (tally.totalVxlanEvents != 0) l2modTotalVxlanEventsInc(tally.totalVxlanEvents);
  if (tally.counters == L2ModCounters()) return;
  // Added to what the unit has (counters wrap at 2^32 as one increment at a time would).
  L2ModCounters counters = l2modCounters(tally.unit);
// For example, a stored 4294967290 plus a tally of 10 gives 4.
#define KELDAL2_ADD(name) counters.name##Is(std::uint32_t(counters.name() + tally.counters.name()));
  KELDAL2_L2MOD_COUNTERS(KELDAL2_ADD)
#undef KELDAL2_ADD
  l2modCountersIs(tally.unit, counters);
}

// Destructors are noexcept by default; noexcept(false) lets a failure to store reach the caller
// when the scope ends normally. During unwinding a second exception leaving the destructor would
// end the process through std::terminate, so there it is swallowed. Comparing the count, rather
// than testing it for zero, also works when the whole scope runs inside another unwinding.
L2ModFifoIntake::TallyStore::~TallyStore() noexcept(false) {
  if (std::uncaught_exceptions() == unwinding) {
    intake.tallyStore(tally);
    return;
  }
  // Left by a throw: what was counted is stored, and the throw goes on.
  try {
    intake.tallyStore(tally);
  } catch (...) {
  }
}

// Reads the table size and the forwarding mode once, so all records of a buffer are judged by the
// same values.
L2ModFifoIntake::Tally L2ModFifoIntake::tallyFor(KeldaCentral::ModId unit) const {
  Qit::Ptr<MacTblShadowIf> const shadow = macHelper_->macTblShadow();
  // Without a shadow the size is 0, so every index fails the filter's range test and each event is
  // counted as having an invalid one.
  return Tally(unit, shadow ? shadow->macTblSize() : 0,
               KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding());
}

// The road for a single, already decoded event. The caller's event is changed in place, and its
// event type, port and tunnel id are not reset first as handleBuffer does.
void L2ModFifoIntake::l2AddrCallback(MacEvent& event) {
  Tally tally = tallyFor(event.unit());
  TallyStore const store{*this, tally};
  filter(event, tally);
}

// Works in a fixed order: reject what cannot be used, find the port, turn the operation into an
// event type, queue. The batch key is built from the finished event, so host and port fields must
// be settled before queue is called.
void L2ModFifoIntake::filter(MacEvent& event, Tally& tally) {
  KeldaCentral::ModId const unit = event.unit();
  // The batch slot of the key the event is queued under, if it passes: loaded while the filter works. Only
  // a VFI-keyed event's key changes here.
  if (tally.batch && event.keyType() != vfiKeyType) tally.batch->macEventsPrefetch(macEventKey(event));
  QTRACE(trace(), 2,
         "l2AddrCallback unit " << unit << " mac " << event.host().macAddr().stringValue() << " keyType "
                                << unsigned(event.keyType()) << " vlan " << event.host().vlanId()
                                << " static " << event.staticEntry() << " port " << event.portId()
                                << " modId " << event.modId() << " trunk " << event.trunk() << " trunkId "
                                << event.trunkId() << " stale " << event.stale() << " confirmed "
                                << event.confirmed() << " localSA " << unsigned(event.localSA()) << " hitSA "
                                << unsigned(event.hitSA()) << " index " << event.tblIndex() << " vpg "
                                << event.vpg() << " operation "
                                << getL2modOpString(std::uint32_t(event.operation())));
  ++tally.totalEvents;

  // With a table of 32768 entries, index 32767 passes and 32768 is dropped.
  if (std::uint32_t(event.tblIndex()) >= tally.macTblSize) {
    ++tally.invalidTblIndexEvents;
    QTRACE(trace(), 1, "l2AddrCallback : ignore event with out of range index : " << event.tblIndex());
    return;
  }
  if (!event.valid()) {
    QTRACE(trace(), 8, "l2AddrCallback: invalid entry");
    return;
  }

  L2ModCounters& counters = tally.counters;
  // The unit's own total starts here, so it leaves out the out-of-range and invalid entries that
  // the overall total has already counted.
  counters.totalEventsInc();

  bool const vfiKey = event.keyType() == vfiKeyType;
  std::uint32_t const keyVlan = vfiKey ? event.vfi() : event.host().vlanId().value();

  if (event.keyType() == 0 && event.destType() == vfiDestType) {
    QTRACE(trace(), 2, "l2AddrCallback: destType(vfi) does not match keyType(bridge)");
    // Here the address is removed through the sink, by MAC and VLAN; the hardware entry is not
    // cleared as in the next two cases.
    macHelper_->removeHost(Bridging::MacVlanPair(event.host().macAddr(), event.host().vlanId()),
                           Bridging::learnedDynamicMac);
    counters.discardEventsInc();
    return;
  }
  if (keyVlan == 0) {
    QTRACE(trace(), 2, "l2AddrCallback: mac entry with vlanId 0. Remove entry.");
    clearEntry(event);
    counters.discardEventsInc();
    return;
  }
  bool const vfiForwarding = tally.vfiForwarding;
  // Past this test an event without a VFI key means that VFI forwarding is off.
  if (vfiForwarding && !vfiKey) {
    QTRACE(trace(), 2, "l2AddrCallback: vlan mode mac entry in VFI forwarding mode.");
    clearEntry(event);
    counters.discardEventsInc();
    return;
  }
  // Applies to the learn operation only; bulk operations pass on to the switch below. It follows
  // the clearing tests, so an entry with VLAN 0 is cleared even when its localSA is not 1.
  if (event.operation() == L2MOD_OP_LEARN && event.localSA() != 1) {
    QTRACE(trace(), 2,
           "l2AddrCallback: learning without localSA. Skipped.  unit " << unit << " modId " << event.modId());
    counters.discardEventsInc();
    return;
  }

  KeldaCentral::FeatureAgentCommonSmData const& fcsd = *fcsd_;
  if (vfiKey) {
    // From here on the host's VLAN field holds the VFI, so macEventKey batches the event under MAC
    // and VFI.
    event.hostIs(Bridging::MacVlanPair(event.host().macAddr(), Bridging::VlanId::unchecked(event.vfi())));
    VxlanL2StateIf const* vxlan = macHelper_->vxlanL2State();
    if (vxlan != nullptr && vxlan->isRemoteVtepSvp(event.vpg())) {
      ++tally.totalVxlanEvents;
      event.portTypeIs(Ozo::OzoEvent::ozoPortTypeVxlan);
      // All remote addresses share the one interface name, so the tunnel id is what tells the
      // endpoints apart.
      event.tunnelIdIs(event.vpg());
      event.portIs(Nexo::IntfId("Vxlan1"));
    } else {
      Nexo::IntfId intf;
      // In VFI forwarding mode the virtual port map is asked first. Only when it gives nothing is
      // the event counted as VXLAN and the VXLAN state asked; if that has no answer either, the
      // port stays empty and a learn is counted as discarded.
      if (vfiForwarding) intf = fcsd.keldaVirtualPortToIntf(KeldaCentral::VirtualPort(event.vpg()));
      if (intf.empty()) {
        ++tally.totalVxlanEvents;
        if (vxlan != nullptr) intf = vxlan->edgePortOfSvp(event.vpg());
      }
      event.portIs(intf);
      if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
        event.portTypeIs(Ozo::OzoEvent::ozoPortTypePortChannel);
        // A port channel without a hardware LAG id is a software LAG.
        if (fcsd.keldaIntfToLag(intf).isNull()) {
          counters.swLagEventsInc();
        } else {
          counters.lagEventsInc();
        }
      } else {
        event.portTypeIs(Ozo::OzoEvent::ozoPortTypeEthernet);
        counters.nonLagEventsInc();
      }
    }
    QTRACE(trace(), 2,
           "l2AddrCallback Vxlan mac event  tunnelId: " << event.tunnelId()
                                                        << " port: " << event.port().stringValue()
                                                        << " portType: " << event.portType());
  } else if (event.host().macAddr().isMulticast()) {
    counters.mcEventsInc();
  } else if (event.srcDiscard() || event.dstDiscard()) {
    // A discard entry names no port.
  } else if (event.trunk()) {
    event.portIs(fcsd.keldaLagToIntf(KeldaCentral::KeldaLag(event.trunkId())));
    event.portTypeIs(Ozo::OzoEvent::ozoPortTypePortChannel);
    counters.lagEventsInc();
  } else if (!event.modId().isNull()) {
    // The port is on the reporting unit; the entry's module id only tells that it names a port.
    KeldaCentral::KeldaModPort const modPort(unit.value(), std::uint16_t(event.portId() & 0x3ff));
    // Remembers the last port looked up, across buffers too, so a run of records from one port
    // costs one lookup. It is good only for the same port and an unchanged change count of the
    // common data. The mask above keeps the low ten bits of the port id: 1029 becomes 5.
    PortMemo& memo = portMemo_;
    if (!memo.valid || memo.fcsdChanges != fcsd.changeCount() || !(memo.modPort == modPort)) {
      // A member of a software LAG (one without a trunk id) learns on the LAG's interface.
      Nexo::IntfId const lagIntf = fcsd.keldaPortIdToLag(modPort);
      memo.swLag = !lagIntf.empty() && fcsd.keldaIntfToLag(lagIntf).isNull();
      // A member of a hardware LAG that arrives on this road keeps its own interface; only a
      // software LAG replaces it.
      memo.intf = memo.swLag ? lagIntf : fcsd.keldaLogicalPortIdToIntf(modPort);
      memo.modPort = modPort;
      memo.fcsdChanges = fcsd.changeCount();
      memo.valid = true;
    }
    event.portIs(memo.intf);
    if (memo.swLag) {
      event.portTypeIs(Ozo::OzoEvent::ozoPortTypePortChannel);
      counters.swLagEventsInc();
    } else {
      event.portTypeIs(Ozo::OzoEvent::ozoPortTypeEthernet);
      counters.nonLagEventsInc();
    }
  } else {
    QTRACE(trace(), 8, "l2AddrCallback: invalid module id: " << event.modId());
    counters.discardEventsInc();
    return;
  }

  // Decides only which counter goes up. An event without a port is still typed and queued, as for
  // a learn of a discard entry.
  bool const known = !event.port().empty();
  switch (event.operation()) {
    case L2MOD_OP_LEARN:
    case L2MOD_OP_BULK_NO_ACTION:
      // A bulk record without action is treated as a learn, though it has not been through the
      // localSA test above.
      event.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
      if (known) {
        counters.learnEventsInc();
      } else {
        counters.discardEventsInc();
        QTRACE(trace(), 2, "l2AddrCallback: learning on an out-of-date port.");
      }
      break;
    case L2MOD_OP_BULK_REPLACE:
      // Stale with localSA 0 is an age; not stale with localSA set is a relearn. The two mixed
      // cases are logged and keep the event type they came with, none for a record from a buffer,
      // for which the batcher calls no handler.
      if (event.stale() && event.localSA() == 0) {
        event.eventTypeIs(Ozo::OzoEvent::ozoEventMacAge);
        counters.ageEventsInc();
      } else if (!event.stale() && event.localSA() != 0) {
        event.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
        if (known) {
          counters.relearnEventsInc();
        } else {
          counters.discardEventsInc();
          QTRACE(trace(), 2, "l2AddrCallback relearned on an out-of-date port.");
        }
      } else {
        counters.unexpectedEventsInc();
        logUnexpected(event, true);
      }
      break;
    case L2MOD_OP_BULK_DELETE:
      // A delete needs no port, so known is not looked at.
      event.eventTypeIs(Ozo::OzoEvent::ozoEventMacDelete);
      counters.flushEventsInc();
      break;
    default:
      counters.unexpectedEventsInc();
      logUnexpected(event, false);
      break;
  }
  queue(event, tally);
}

void L2ModFifoIntake::queue(MacEvent const& event, Tally& tally) {
  // The batch is looked up at the first event that passes, so a buffer whose events are all
  // dropped creates none. Without a batcher the tally stays empty and each event goes directly to
  // the sink.
  if (!tally.batch) {
    L2ModEventSm* const batcher = macHelper_->macEventBatcher();
    if (batcher == nullptr) {
      macHelper_->newMacEventIs(event.unit(), event);
      return;
    }
    tally.batcher = batcher;
    // A plain pointer is enough: the batcher's collection owns the batch and keeps it between
    // drains, even when empty.
    tally.batch = &batcher->l2modEventsOf(event.unit());
  }
  tally.batcher->newMacEventIs(*tally.batch, event);
}

}  // namespace KeldaL2
