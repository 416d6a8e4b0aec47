// The MAC address state machine's debug answers: its block of "l2 status" and the hardware MAC table
// comparison requests ("MACT_DIFF", "MACT_MISSING", "MACT_HW_ALL").
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "AgentBase/AgentCommand.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "common/KeldaL2FdWrite.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// Writes `text` to the requester's descriptor; the answer goes on whatever a write returns.
void writeAll(std::uint32_t fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }

std::uint32_t low32(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

// The queue counts of one programmer: its command queue, and the commands its accelerator's command-ring
// configuration and status records have counted (0 without the accelerator or a record).
struct QueueCounts {
  std::uint32_t cmdQueue = 0;
  std::uint32_t ringConfig = 0;
  std::uint32_t ringStatus = 0;
};

QueueCounts queueCounts(KeldaSchanMacProgrammer const& p) {
  QueueCounts q;
  q.cmdQueue = static_cast<std::uint32_t>(p.cmdQueueSize());
  if (auto const& accel = p.schanAccelSm()) {
    if (accel->cmdRingConfig()) q.ringConfig = low32(accel->cmdRingConfig()->totalCmds());
    if (accel->cmdRingStatus()) q.ringStatus = low32(accel->cmdRingStatus()->totalCmds());
  }
  return q;
}

std::string queueRows(QueueCounts const& q) {
  std::string out;
  out += Qit::format("Command queue                %10u\n", q.cmdQueue);
  out += Qit::format("CmdRingConfig queue          %10u", q.ringConfig);
  out += "         ";
  out += Qit::format("CmdRingStatus queue          %10u\n", q.ringStatus);
  return out;
}

void traceOp(char const* what, Ozo::IndirectAccessMacCmd const& op) {
  auto const* cmd = dynamic_cast<KeldaMacAddrCmd const*>(&op);
  QTRACE(macTrace(), 9,
         what << " macAddr: " << op.key().mac().stringValue() << " vlanId: " << op.key().vlanId().value()
              << " intf: " << op.intf().stringValue() << " op: " << op.op()
              << " txnId: " << op.transactionId() << " reqBitmap(hex): " << std::hex
              << (cmd ? cmd->reqBitmap() : 0) << " successBitmap(hex): " << (cmd ? cmd->successBitmap() : 0)
              << " failureBitmap(hex): " << (cmd ? cmd->failureBitmap() : 0) << std::dec);
}

}  // namespace

void split(std::string const& text, std::string const& delimiter, std::vector<std::string>& pieces) {
  if (delimiter.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return;
  }
  std::size_t pos = 0;
  for (;;) {
    std::size_t const at = text.find(delimiter, pos);
    if (at == std::string::npos) {
      if (pos < text.size()) pieces.push_back(text.substr(pos));
      return;
    }
    pieces.push_back(text.substr(pos, at - pos));
    pos = at + delimiter.size();
  }
}

void KeldaL2MacAddrSmHelper::showL2Status(std::uint32_t fd, bool detail) const {
  KeldaL2MacQueueMgr const* mgr = macQueueMgr_.ptr();
  L2ModFifoIntake const* fifo = l2ModFifoIntake_.ptr();
  auto fifoCount = [fifo](auto get) { return fifo ? std::uint32_t((fifo->*get)()) : 0u; };

  std::string out;
  out += Qit::format("Pending Ops                     %10u\n",
                     mgr ? static_cast<std::uint32_t>(mgr->pendingMacOp().size()) : 0u);
  out += Qit::format("In-Progress Ops                 %10u\n",
                     mgr ? static_cast<std::uint32_t>(mgr->inProgMacOp().size()) : 0u);
  out += Qit::format("Overflow Ops                    %10u\n",
                     mgr ? static_cast<std::uint32_t>(mgr->overflowAddrOp().size()) : 0u);
  out += Qit::format("Number of addHosts              %10u\n", numAddHosts());
  out += Qit::format("Number of addMcastHosts         %10u\n", numAddMcastHosts());
  out += Qit::format("Number of removeHosts           %10u\n", numRemoveHosts());
  out += Qit::format("Number of syncMacEntries        %10u\n", numSyncMacEntries());
  out += Qit::format("Number of clearMacEntries       %10u\n", numClearMacEntries());
  out += Qit::format("Number of full failures         %10u\n", numMacProgramFull());
  out += Qit::format("Number of busy failures         %10u\n", numMacProgramBusy());
  out += Qit::format("Number of parity failures       %10u\n", numMacProgramParityError());
  out += Qit::format("Number of other failures        %10u\n", numMacProgramFailed());
  // What each module has not taken, while it waits for a retry: a full table shows here, not only as
  // counted failures.
  if (mgr) {
    for (auto const& [modId, n] : mgr->entriesNotTaken())
      out += Qit::format("Module %2u entries not programmed%10u (table full %u)\n", modId, n.entries,
                         n.tableFull);
  }
  out += Qit::format("Number of aging time reconfigs  %10u\n", numAgingTimeReconfig());
  out += Qit::format("Number of aging timer firings   %10u\n", numAgingTimerFiring());
  MacTblShadow const* shadow = macTblShadow_.ptr();
  out += Qit::format("Number of shadow header resets  %10u\n", shadow ? shadow->headerResets() : 0u);
  out +=
      Qit::format("Number of replaced-module MACs  %10u\n", shadow ? shadow->replacedModuleDeletions() : 0u);
  out += Qit::format("L2mod number of reads           %10u\n", fifoCount(&L2ModFifoIntake::l2modNumReads));
  out +=
      Qit::format("L2mod number of spurious reads  %10u\n", fifoCount(&L2ModFifoIntake::l2modSpuriousReads));
  out += Qit::format("L2mod number of invalid index reads %10u\n",
                     fifoCount(&L2ModFifoIntake::l2modInvalidTblIndexEvents));
  if (detail) {
    out +=
        Qit::format("L2mod total events              %10u\n", fifoCount(&L2ModFifoIntake::l2modTotalEvents));
    out += Qit::format("L2mod vxlan events              %10u\n",
                       fifoCount(&L2ModFifoIntake::l2modTotalVxlanEvents));
  }
  writeAll(fd, out);

  auto countersOf = [fifo](KeldaCentral::ModId modId) {
    return fifo ? fifo->l2modCounters(modId) : L2ModCounters();
  };
  if (detail) {
    for (auto it = macProgrammerIteratorConst(); it; ++it) {
      KeldaSchanMacProgrammer const& p = *it.value();
      std::string const dashes(70, '-');
      writeAll(fd, "\n" + dashes + "\n" +
                       Qit::format("                    Mac Module %d\n", it.key().value()) + dashes + "\n");
      printL2modCounters(fd, countersOf(it.key()));
      writeAll(fd, "\n" + queueRows(queueCounts(p)));
    }
  } else {
    L2ModCounters sum;
    QueueCounts total;
    for (auto it = macProgrammerIteratorConst(); it; ++it) {
      L2ModCounters const c = countersOf(it.key());
      sum.totalEventsIs(sum.totalEvents() + c.totalEvents());
      sum.learnEventsIs(sum.learnEvents() + c.learnEvents());
      sum.relearnEventsIs(sum.relearnEvents() + c.relearnEvents());
      sum.ageEventsIs(sum.ageEvents() + c.ageEvents());
      sum.flushEventsIs(sum.flushEvents() + c.flushEvents());
      sum.nonLagEventsIs(sum.nonLagEvents() + c.nonLagEvents());
      sum.swLagEventsIs(sum.swLagEvents() + c.swLagEvents());
      sum.lagEventsIs(sum.lagEvents() + c.lagEvents());
      sum.mcEventsIs(sum.mcEvents() + c.mcEvents());
      sum.discardEventsIs(sum.discardEvents() + c.discardEvents());
      sum.unexpectedEventsIs(sum.unexpectedEvents() + c.unexpectedEvents());
      QueueCounts const q = queueCounts(*it.value());
      total.cmdQueue += q.cmdQueue;
      total.ringConfig += q.ringConfig;
      total.ringStatus += q.ringStatus;
    }
    writeAll(fd, "\n");
    printL2modCounters(fd, sum);
    writeAll(fd, "\n" + queueRows(total));
  }

  if (detail && mgr != nullptr) {
    for (auto it = mgr->pendingMacOp().iteratorConst(); it; ++it)
      if (it.value()) traceOp(" pendingEntry: ", *it.value());
    for (auto const& [txn, op] : mgr->inProgMacOp())
      if (op) traceOp(" inProgEntry: ", *op);
  }
}

void KeldaL2MacAddrSmHelper::showMacTableMissingOrDifferent(std::uint32_t fd, std::string const& text,
                                                            KeldaL2McastHelper* mcastHelper,
                                                            L2TableReadReq::L2TableReadReqType reqType) {
  QTRACE(macTrace(), 8, "showMacTableMissingOrDifferent socket " << fd << " modules " << text);
  std::vector<std::string> tokens;
  split(text, ",", tokens);

  // Every token is read before anything is queued: a list naming a module id outside 0 to 64 is refused
  // whole, so the reader never holds requests without the closing one.
  std::vector<KeldaCentral::ModId> modules;
  for (std::string const& token : tokens) {
    char const* const begin = token.c_str();
    errno = 0;
    long const n = std::strtol(begin, nullptr, 10);
    if (n < 0 || n > KeldaCentral::ModId::null() || errno == ERANGE) {
      QTRACE(macTrace(), 0, "showMacTableMissingOrDifferent refused module id '" << token << "'");
      writeAll(fd, "Invalid module id: " + token + "\n");
      ::close(static_cast<int>(fd));
      return;
    }
    modules.push_back(KeldaCentral::ModId(static_cast<std::uint32_t>(n)));
  }

  l2TableReadSmIs();
  L2TableReadSm* const reader = l2TableReadSm().ptr();
  std::uint32_t queued = 0;
  if (reader != nullptr) {
    for (KeldaCentral::ModId modId : modules) {
      if (!macProgrammer(modId)) continue;
      reader->mcastHelperIs(mcastHelper);
      L2TableReadReq req(reqType, modId, reader->createTransactionId());
      req.socketIs(fd);
      reader->newReqIs(req);
      ++queued;
    }
  }
  if (queued == 0) {
    // Without a module request the reader would never answer: the requester is told and let go here.
    QTRACE(macTrace(), 8, "showMacTableMissingOrDifferent no module to read in '" << text << "'");
    writeAll(fd, "No MAC table to read for modules: " + text + "\n");
    ::close(static_cast<int>(fd));
    return;
  }
  L2TableReadReq closing(reqType, KeldaCentral::ModId(KeldaCentral::ModId::null()),
                         reader->createTransactionId());
  closing.socketIs(fd);
  reader->newReqIs(closing);
  // The reader answers after the command has returned: the descriptor is its to close from here on.
  Agent::takeCommandSocket(fd);
}

}  // namespace KeldaL2
