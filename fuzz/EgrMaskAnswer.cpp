// Arbitrary chip answers to the MLAG egress-mask writes, while MLAG events change what the masks must hold.
// The input picks the chip model, the S-channel header version and the ports per module, the modules present
// at start, then a list of events (peer-link ports joining and leaving, MLAG interface ports set and
// cleared, modules inserted and removed, coprocessors detached and attached again, a chip refusing every
// write of its egress-mask table or taking them again, the end of start-up, parity events, the loop run,
// time passing); the rest of the input answers the messages of the egress-mask command rings, one byte per
// message (single writes and the runs of the bulk write alike): taken, an S-channel error at the message's
// address or any other, an error in the answer word alone, a lost completion before the chip executed it or
// after (an answer so late that only the ring's time-out reports it), an answer word from the input, an
// error inside a bulk run (the entries before it moved), or an answer out of protocol. Once the events are
// spent every fault is lifted, start-up ends, the chips answer well and time runs past the ring's completion
// time-out and the longest re-post delay. Then nothing may wait (no queued, parked, delayed or outstanding
// write, no batch in flight), `verify()` must hold and every present module's chip must hold, entry for
// entry, what the software copy says it holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "DmaMem/DmaMem.h"
#include "Ozo/OzoParityEvent.h"
#include "SchanAccel/SchanDevice.h"
#include "chip/KeldaL2MemRegParams.h"
#include "tests/src/mlag/helpers/MlagWorld.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The chip models with an egress mask table, and the ports per module the helper is given.
constexpr std::uint32_t kModels[] = {2, 5, 6, 7, 8, 10};
constexpr std::uint32_t kPortsPerModule[] = {10, 16, 64, 128};
constexpr std::uint16_t kModules = 4;
// The time an event lets pass: within a pass, past the first re-post delays, past the request time-out
// (15 s), past the ring's completion time-out and the longest re-post delay (60 s).
constexpr Qit::Seconds kGaps[] = {0.0, 0.02, 0.05, 0.5, 5.0, 15.5, 61.0, 200.0};
constexpr std::uint32_t kGoodAck = 0x28000000u;  // opcode 10, no error

class Input {
 public:
  Input(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}
  bool spent() const { return at_ >= size_; }
  std::uint8_t byte() { return spent() ? 0 : data_[at_++]; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    std::size_t const n = size_ - at_ < 4 ? size_ - at_ : 4;
    std::memcpy(&w, data_ + at_, n);
    at_ += n;
    return w;
  }

 private:
  std::uint8_t const* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Stands in front of a module's simulated chip on the S-channel: every message takes its answer from the
// input; once the input is spent or the faults are lifted, the chip answers for itself.
class AnsweringChip : public SchanAccel::SchanDevice {
 public:
  AnsweringChip(ChipSim::Chip& chip, Input& answers) : chip_(chip), answers_(answers) {
    SchanAccel::SchanDeviceRegistry::instance().deviceIs(chip_.modId(), this);
  }
  ~AnsweringChip() override {
    auto& registry = SchanAccel::SchanDeviceRegistry::instance();
    if (registry.device(chip_.modId()) == this) registry.deviceIs(chip_.modId(), nullptr);
  }
  AnsweringChip(AnsweringChip const&) = delete;
  AnsweringChip& operator=(AnsweringChip const&) = delete;

  void liftedIs(bool lifted) { lifted_ = lifted; }
  std::uint64_t messages() const { return messages_; }

  SchanAccel::SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords) override {
    ++messages_;
    if (lifted_ || answers_.spent()) return chip_.schanExecute(req, reqWords, resp, respWords);
    std::uint8_t const what = answers_.byte();
    std::uint32_t const addr = reqWords > 1 ? req[1] : 0;
    SchanAccel::SchanResult result;
    switch (what & 7) {
      case 0:  // taken
        return chip_.schanExecute(req, reqWords, resp, respWords);
      case 1:  // an S-channel error, at the message's address or the input's; nothing executed
        result.failed = true;
        result.errorCode = what >> 4;
        result.failedAddr = (what & 8) ? addr : answers_.word();
        if (respWords > 0) resp[0] = kGoodAck | 0x40u | (std::uint32_t(what >> 4) << 8);
        return result;
      case 2:  // refused in the answer word alone; a run of the bulk write has none, so the ring is told
        if (respWords > 0) {
          resp[0] = kGoodAck | 0x40u | (std::uint32_t(what >> 4) << 8);
        } else {
          result.failed = true;
          result.errorCode = what >> 4;
          result.failedAddr = addr;
        }
        return result;
      case 3:  // lost before the chip executed it
        result.completed = false;
        return result;
      case 4:  // executed, but its completion never reaches the ring
        result = chip_.schanExecute(req, reqWords, resp, respWords);
        result.completed = false;
        return result;
      case 5:  // executed, answered with whatever word the input holds
        result = chip_.schanExecute(req, reqWords, resp, respWords);
        if (respWords > 0) resp[0] = answers_.word();
        return result;
      case 6: {  // the chip fails at an address the message reaches (a run moves the entries before it)
        std::uint32_t const reach = reqWords >= 5 && req[4] > 0 ? req[4] : 1;
        std::uint32_t const at = addr + (what >> 3) % reach;
        chip_.faults().errorAtIs(at, ChipSim::errParity);
        result = chip_.schanExecute(req, reqWords, resp, respWords);
        chip_.faults().errorAtDel(at);
        return result;
      }
      default:  // executed, answered out of protocol (the request's own opcode in the answer word)
        chip_.faults().wrongAckNextIs(1);
        result = chip_.schanExecute(req, reqWords, resp, respWords);
        chip_.faults().wrongAckNextIs(0);
        return result;
    }
  }

 private:
  ChipSim::Chip& chip_;
  Input& answers_;
  bool lifted_ = false;
  std::uint64_t messages_ = 0;
};

// The run's DMA memory lives in namespaces of its own, dropped when the run ends, so a run neither meets
// another process's blocks nor leaves any behind. A module's shadow keeps its name whatever the chip model,
// and a block asked for at another size is made anew while the old one stays mapped: one namespace per
// entry size keeps each shadow at one size, so that a long run does not pile up mappings.
std::string dmaNamespace(std::uint32_t entryWords) {
  return "fuzz-egrmask-" + std::to_string(getpid()) + "-" + std::to_string(entryWords);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    for (std::uint32_t words = 0; words <= 8; ++words) DmaMem::dropNamespace(dmaNamespace(words));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The chip (model, header version, ports per module), the modules at start, the count of events; two
  // bytes per event; the answers.
  if (size < 3) return 0;
  std::uint32_t const model = kModels[(data[0] & 7) % (sizeof kModels / sizeof kModels[0])];
  std::uint8_t const hver = (data[0] & 8) ? 3 : 0;
  std::uint32_t const ports = kPortsPerModule[(data[0] >> 4) & 3];
  std::uint8_t const present = data[1];
  std::size_t const eventBytes = std::size_t(2) * data[2];
  data += 3;
  size -= 3;
  KeldaL2::L2MemRegParam const* const record =
      KeldaL2::L2MemRegInfo::memRegRecord(model, KeldaL2::l2EgressMask);
  if (record == nullptr || record->entryWords() > 8) return 0;
  DmaMem::namespaceIs(dmaNamespace(record->entryWords()));
  Input events(data, eventBytes < size ? eventBytes : size);
  Input answers(data + (eventBytes < size ? eventBytes : size), eventBytes < size ? size - eventBytes : 0);

  MlagTest::World w;
  w.chipIs(model, ports);
  std::map<std::uint16_t, std::unique_ptr<AnsweringChip>> devices;
  std::map<std::uint16_t, bool> inserted;
  auto insert = [&](std::uint16_t m) {
    ChipSim::Chip& chip = w.chip(m, hver);
    if (!devices[m]) devices[m] = std::make_unique<AnsweringChip>(chip, answers);
    w.insert(m, hver);
    inserted[m] = true;
  };
  for (std::uint16_t m = 0; m < kModules; ++m) {
    if (present & (1u << m)) insert(m);
  }
  bool starting = true;
  if (present & 0x10) {
    w.helper->processModuleComplete();
    starting = false;
  }
  std::uint32_t const tableSize = w.helper->egrMaskTableSize();

  while (!events.spent()) {
    std::uint8_t const op = events.byte();
    std::uint8_t const arg = events.byte();
    std::uint16_t const m = arg & 3;
    std::uint16_t const port = (arg >> 2) % 10;
    switch (op % 12) {
      case 0:
        w.helper->joinPeerLink(MlagTest::World::intf(m, port));
        break;
      case 1:
        w.helper->leavePeerLink(MlagTest::World::intf(m, port));
        break;
      case 2:
        w.helper->setMlagIntfDropOnPort(MlagTest::World::intf(m, port));
        break;
      case 3:
        w.helper->clearMlagIntfDropOnPort(MlagTest::World::intf(m, port));
        break;
      case 4:
        insert(m);
        break;
      case 5:
        if (inserted[m]) {
          w.remove(m);
          inserted[m] = false;
        }
        break;
      case 6:  // the coprocessor detached, or attached again
        if (devices[m]) w.modules[m].chip->detachedIs((arg & 4) != 0);
        break;
      case 7:  // the chip refuses every write of its egress-mask table, or takes them again
        if (devices[m]) {
          ChipSim::Chip& chip = *w.modules[m].chip;
          if (arg & 4) {
            ChipSim::MemoryRegion const* const region = chip.memory("l2EgressMask");
            check(region != nullptr);
            chip.faults().errorInIs(region->startAddr, region->entries, ChipSim::errParity, true);
          } else {
            chip.faults().clear();
          }
        }
        break;
      case 8:
        if (starting) {
          w.helper->processModuleComplete();
          starting = false;
        }
        break;
      case 9:
        Qit::activityManager()->runFor(kGaps[(arg >> 2) % (sizeof kGaps / sizeof kGaps[0])]);
        break;
      case 10: {  // a parity event on an entry of a module's own ports or another's
        Ozo::ParityEvent::Key const key{m, KeldaL2::egrMaskParityTableId,
                                        (std::uint32_t((arg >> 2) & 3) * ports + (arg >> 4)) % tableSize};
        Ozo::ParityEvent event;
        event.key = key;
        w.fcsd->parityEventIs(key, event);
        w.helper->handleParityEvent(key);
        break;
      }
      default:
        w.pump();
        break;
    }
  }

  // The faults lifted, start-up over, time past every time-out and re-post delay.
  for (auto& [m, device] : devices) {
    if (!device) continue;
    device->liftedIs(true);
    w.modules[m].chip->faults().clear();
    w.modules[m].chip->detachedIs(false);
  }
  if (starting) w.helper->processModuleComplete();
  for (int i = 0; i < 6; ++i) Qit::activityManager()->runFor(61.0);
  w.pump();

  std::uint64_t messages = 0;
  for (auto const& [m, device] : devices) messages += device ? device->messages() : 0;
  check(messages < 1000000);
  for (auto const& [m, p] : w.helper->egrMaskProgrammers()) {
    check(p->updateListSize() == 0);
    check(p->blockedListSize() == 0);
    check(p->retryListSize() == 0);
    check(!p->bulkRetryWaiting());
    check(p->schanCompletedReq()->operationSize() == 0);
    Qit::Ptr<KeldaL2::EgrMaskSchanSm> const sm = p->egrMaskSchanSm();
    check(sm->requestSize() == 0);
    check(sm->cmdRingConfig()->totalCmds() == sm->cmdRingStatus()->totalCmds());
  }
  check(w.helper->verify());
  // Entry for entry, read from the chip's storage and the copy at hand (the table has thousands).
  ChipType_ const chipType = KeldaCentral::getChipType(model);
  for (auto const& [m, p] : w.helper->egrMaskProgrammers()) {
    ChipSim::Chip const& chip = *w.modules[static_cast<std::uint16_t>(m.value())].chip;
    ChipSim::MemoryRegion const* const region = chip.memory("l2EgressMask");
    check(region != nullptr && region->entries >= tableSize && region->entryWords <= 8);
    ChipSim::Chip::Storage const storage = chip.storage(*region);
    Qit::Ptr<KeldaL2::HwEgrMaskEntryList> const copy = w.helper->hwEgrMaskEntryList(m);
    check(copy != nullptr);
    auto const held = copy->hwEgrMaskEntryIteratorConst();
    for (std::uint32_t i = 0; i < tableSize; ++i) {
      std::uint32_t words[8] = {};
      chip.loadEntry(storage, i, words, region->entryWords);
      KeldaL2::EgressMaskEntry const view(chipType, reinterpret_cast<std::uint8_t*>(words),
                                          static_cast<std::uint16_t>(4 * region->entryWords), false, 0);
      Kest::PerUnitBitmap const want = held.isMemberOf(i) ? copy->hwEgrMaskEntry(i) : Kest::PerUnitBitmap();
      check(view.egressMask() == want);
    }
  }
  devices.clear();
  return 0;
}
