// Arbitrary chip answers on the command ring's table writes: a simulated chip whose every answer comes from
// the input (the acknowledgement word, an S-channel error at any address, a lost completion) takes the
// writes of a few VLAN_XLATE entries (written to one chip, their acknowledgements read back) and VFI entries
// (written to every chip, no answer), and as the input's first two bytes pick them: VLAN_XLATE's
// destination-IP form, EGR_VLAN_XLATE entries of its port-group, virtual-port and VFI forms (one chip,
// acknowledged), SOURCE_VP and EGR_VFI entries, both VTAP tables' entries (every chip), the bulk downloads
// of both per-module tables, a second write of every entry while the first may still wait for a re-post,
// and the deletion of every other entry. A message the chip answers well, with an arbitrary word or with a
// lost completion is executed on the chip's image; one answered with an S-channel error is not. Whatever
// the chip says, the manager neither stops nor loops: once the input is spent the chip answers well, the
// ring's time-outs end what was lost, and within a bounded number of passes and minutes (a ring time-out
// and a re-post delay per lost completion, then eight) nothing is left in flight, no write waits for a
// re-post, no entry of any table is pending, and the chip holds what the shadow of every table holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "Records/Nexo.h"
#include "SchanAccel/SchanDevice.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "tests/src/cmdring/helpers/CmdRingWorld.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::uint32_t kModule = 2;

// The chip of module 2: each message takes a byte of the input (and for some answers four more). Behind it
// a simulated chip of the world's model keeps the image of what the messages it executes write.
class AnsweringChip : public SchanAccel::SchanDevice {
 public:
  AnsweringChip(std::uint32_t model, std::uint8_t const* data, std::size_t size)
      : sim(ChipSim::catalogueChipConfig(kModule, model, 1)), data_(data), size_(size) {
    SchanAccel::SchanDeviceRegistry::instance().deviceIs(kModule, this);
  }
  ~AnsweringChip() override { SchanAccel::SchanDeviceRegistry::instance().deviceIs(kModule, nullptr); }

  SchanAccel::SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords) override {
    ++messages;
    if (at_ >= size_) return sim.schanExecute(req, reqWords, resp, respWords);
    std::uint8_t const what = data_[at_++];
    SchanAccel::SchanResult result;
    switch (what & 3) {
      case 0:
        result = sim.schanExecute(req, reqWords, resp, respWords);
        break;
      case 1:  // an S-channel error, at the message's address or the input's; nothing is executed
        result.failed = true;
        result.errorCode = what >> 4;
        result.failedAddr = (what & 4) && reqWords > 1 ? req[1] : take();
        if (respWords > 0) resp[0] = 0x28000040u;  // opcode 10, error bit
        break;
      case 2:  // executed, but its completion never reaches the ring
        result = sim.schanExecute(req, reqWords, resp, respWords);
        result.completed = false;
        break;
      default:  // executed, answered with whatever word the input holds
        result = sim.schanExecute(req, reqWords, resp, respWords);
        if (respWords > 0) resp[0] = take();
        break;
    }
    return result;
  }

  ChipSim::Chip sim;
  std::uint64_t messages = 0;
  bool spent() const { return at_ >= size_; }

 private:
  std::uint32_t take() {
    std::uint32_t w = 0;
    std::size_t const n = size_ - at_ < 4 ? size_ - at_ : 4;
    std::memcpy(&w, data_ + at_, n);
    at_ += n;
    return w;
  }
  std::uint8_t const* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The shadow's entries are on the chip, and none waits for the chip. `memory` is the chip's name of the
// table.
void agrees(KeldaCentral::HwTableBase const* t, ChipSim::Chip const& chip, char const* memory) {
  check(t != nullptr);
  ChipSim::MemoryRegion const* region = chip.memory(memory);
  check(region != nullptr);
  auto const* multi = dynamic_cast<KeldaCentral::HwTableBaseMultiChip const*>(t);
  auto const* single = dynamic_cast<KeldaCentral::HwTableBaseSingleChip const*>(t);
  check(multi != nullptr || single != nullptr);
  std::vector<std::uint32_t> scratch(region->entryWords);
  std::uint32_t const entries = t->maxEntries() < region->entries ? t->maxEntries() : region->entries;
  for (std::uint32_t i = 0; i < entries; ++i) {
    check(!(multi && (multi->pendingFapmask(i) >> kModule & 1u)) && !(single && single->pending(i)));
    std::uint32_t const* onChip = chip.entryWords(*region, i, scratch.data());
    auto const* image = reinterpret_cast<std::uint32_t const*>(t->entry(i));
    std::uint32_t const words =
        region->entryWords > t->entrySzWords() ? region->entryWords : t->entrySzWords();
    for (std::uint32_t w = 0; w < words; ++w) {
      std::uint32_t const c = onChip && w < region->entryWords ? onChip[w] : 0;
      std::uint32_t const s = w < t->entrySzWords() ? image[w] : 0;
      check(c == s);
    }
  }
}

KeldaCentral::HwTableBase const* shadow(KeldaL2::L2CmdRingManager const& mgr, std::string const& name) {
  return dynamic_cast<KeldaCentral::HwTableBase const*>(mgr.hwShadow()->table(Qit::Name(name)).ptr());
}

// The run's DMA memory lives in a namespace of its own. The table shadows' sizes follow the chip model each
// input picks, and a block asked for at another size is made anew while the old one stays mapped until the
// namespace goes (so that no pointer handed out ever dangles): the namespace is dropped, between inputs,
// every `kInputsPerNamespace` inputs, which keeps the mappings a long run holds, and its memory, bounded.
std::string const& dmaNamespace() {
  static std::string const ns = "fuzz-cmdring-" + std::to_string(getpid());
  return ns;
}
constexpr std::uint64_t kInputsPerNamespace = 64;

void play(std::uint8_t const* data, std::size_t size) {
  if (size < 2) return;
  // The first byte: the entries of each table (1 to 8), then which other tables are written; the second:
  // the other forms of the per-module tables, a second write of every entry, deletions, and the chip
  // model: 2, or 5 (a VLAN_XLATE table downloaded through its ECC view too, and the EGR_VLAN_XLATE form of
  // a virtual port with its VFI, which only it has).
  std::uint8_t const entries = 1 + data[0] % 8;
  bool const egress = data[0] & 0x08, virtualPorts = data[0] & 0x10, egrVfi = data[0] & 0x20,
             tagActions = data[0] & 0x40, downloads = data[0] & 0x80;
  bool const dipForm = data[1] & 0x01, dvpForm = data[1] & 0x02, vfiForm = data[1] & 0x04,
             rewrite = data[1] & 0x08, deletions = data[1] & 0x10;
  std::uint32_t const model = data[1] & 0x20 ? 5 : 2;
  CmdRingTest::World w(model, 4);
  AnsweringChip chip(model, data + 2, size - 2);
  w.insert(kModule, 0);
  w.run();
  // Every entry of the chosen tables, written with `wave` in its contents; with `remove`, entry i deleted
  // where i is odd.
  auto post = [&](std::uint32_t wave, bool remove) {
    for (std::uint32_t i = 0; i < entries; ++i) {
      bool const del = remove && (i & 1);
      if (remove && !del) continue;
      KeldaL2::VlanXlateParam x;
      x.moduleIdIs(kModule);
      x.entryIdIs(10 + i);
      x.portIs(1 + i + wave);
      x.entryTypeIs(KeldaL2::vlanXlate_);
      x.deletionIs(del);
      x.programHwIs(true);
      w.mgr->postVlanXlateCommand(x);
      KeldaL2::VfiParam v;
      v.entryIdIs(100 + i);
      v.uucIndxIs(static_cast<std::uint16_t>(i + wave));
      v.deletionIs(del);
      v.programHwIs(true);
      w.mgr->postVfiCommand(v);
      if (dipForm) {
        KeldaL2::VlanXlateVxlanDipParam d;
        d.moduleIdIs(kModule);
        d.entryIdIs(40 + i);
        d.dipIs(Nexo::IpAddr::fromString("10.1.0." + std::to_string(1 + i + wave)));
        d.deletionIs(del);
        d.programHwIs(true);
        w.mgr->postVlanXlateVxlanDipCommand(d);
      }
      if (egress) {
        KeldaL2::EgrVlanXlateParam e;
        e.moduleIdIs(kModule);
        e.entryIdIs(20 + i);
        e.entryTypeIs(KeldaL2::egrVlanXlate);
        e.portGroupIdIs(1 + i);
        e.outVlanIdIs(static_cast<Qit::U16>(300 + i + wave));
        e.deletionIs(del);
        e.programHwIs(true);
        w.mgr->postEgrVlanXlateCommand(e);
      }
      if (dvpForm) {
        KeldaL2::EgrVlanXlateDvpParam e;
        e.moduleIdIs(kModule);
        e.entryIdIs(50 + i);
        e.entryTypeIs(KeldaL2::egrVlanXlateDvp);
        e.dvpIs(0x100 + i);
        e.vlanIdIs(Bridging::VlanId(static_cast<Qit::U16>(11 + i)));
        e.outVlanIdIs(static_cast<Qit::U16>(31 + i + wave));
        e.deletionIs(del);
        e.programHwIs(true);
        w.mgr->postEgrVlanXlateDvpCommand(e);
        if (model == 5) {
          KeldaL2::EgrVlanXlateDvpVfiParam f;
          f.moduleIdIs(kModule);
          f.entryIdIs(70 + i);
          f.entryTypeIs(KeldaL2::vlanXlateVfi);
          f.dvpIs(0x200 + i);
          f.vfiIs(static_cast<Qit::U16>(100 + i + wave));
          f.deletionIs(del);
          f.programHwIs(true);
          w.mgr->postEgrVlanXlateDvpVfiCommand(f);
        }
      }
      if (vfiForm) {
        KeldaL2::EgrVlanXlateVxlanVfiParam e;
        e.moduleIdIs(kModule);
        e.entryIdIs(60 + i);
        e.entryTypeIs(KeldaL2::vxlanVfi);
        e.vfiIs(100 + i);
        e.vniIs(Vxlan::Vni(10000 + i + wave));
        e.deletionIs(del);
        e.programHwIs(true);
        w.mgr->postEgrVlanXlateVxlanVfiCommand(e);
      }
      if (virtualPorts) {
        KeldaL2::SourceVpParam p;
        p.entryIdIs(200 + i);
        p.vfiIs(100 + i + wave);
        p.deletionIs(del);
        p.programHwIs(true);
        w.mgr->postSourceVpCommand(p);
      }
      if (egrVfi) {
        KeldaL2::EgrVfiParam p;
        p.entryIdIs(100 + i);
        p.stgIs(static_cast<Qit::U16>(i + wave));
        p.flexCtrPoolIdIs(1);
        p.flexCtrBaseCounterIdxIs(static_cast<Qit::U16>(1 + i + wave));
        p.deletionIs(del);
        w.mgr->postEgrVfiCommand(p);
      }
      if (tagActions) {
        KeldaL2::IvtapParam in;
        in.entryIdIs(1 + i);
        in.utOtagActionIs(static_cast<Qit::U8>(1 + wave));
        in.deletionIs(del);
        in.programHwIs(true);
        w.mgr->postIvtapCommand(in);
        KeldaL2::EvtapParam out;
        out.entryIdIs(1 + i);
        out.sotOtagActionIs(static_cast<Qit::U8>(2 - wave));
        out.deletionIs(del);
        out.programHwIs(true);
        w.mgr->postEvtapCommand(out);
      }
    }
  };
  post(0, false);
  if (downloads) {
    w.mgr->downloadVlanXlateTable();
    w.mgr->downloadEgrVlanXlateTable();
  }
  // Every answer of the input, then good ones: the ring's completion time-out (60 s) ends a lost batch, and
  // an entry refused again in a row is posted again only after a growing delay (at most 60 s), so each lost
  // completion of the input may cost two rounds of its own; eight more once the input is spent. The second
  // writes and the deletions go out after the first round, while refused writes may wait for a re-post.
  Qit::ManualClockScope clock(100.0);
  for (std::size_t round = 0, after = 0; after < 8 && round < 2 * size + 8; ++round) {
    Qit::activityManager()->runUntilIdle(20000);
    if (round == 0 && rewrite) post(1, false);
    if (round == 0 && deletions) post(1, true);
    Qit::activityManager()->runUntilIdle(20000);
    clock.advance(61.0);
    if (chip.spent()) ++after;
  }
  Qit::activityManager()->runUntilIdle(20000);
  auto const* status = dynamic_cast<KeldaL2::CmdRingStatusSm const*>(w.accel().cmdRingStatusSm().ptr());
  check(status != nullptr && status->retriesWaiting() == 0);
  KeldaL2::L2CmdRingManager const& mgr = *w.mgr;
  std::string const offset = "-" + std::to_string(mgr.modOffset(kModule));
  agrees(shadow(mgr, mgr.vlanXlateTableName() + offset), chip.sim, "vlanXlate");
  agrees(shadow(mgr, mgr.egrVlanXlateTableName() + offset), chip.sim, "egrVlanXlate");
  if (model == 5)
    agrees(shadow(mgr, mgr.vlanXlateTableName() + std::string("Ecc")), chip.sim, "vlanXlateEcc");
  agrees(shadow(mgr, mgr.sourceVpTableName()), chip.sim, "sourceVp");
  agrees(shadow(mgr, mgr.vfiTableName()), chip.sim, "vfi");
  agrees(shadow(mgr, mgr.egrVfiTableName()), chip.sim, "egrVfi");
  agrees(shadow(mgr, mgr.ivtapTableName()), chip.sim, "ingVtap");
  agrees(shadow(mgr, mgr.evtapTableName()), chip.sim, "egrVtap");
  check(chip.messages < 100000);
  w.remove(kModule);
  w.run();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DmaMem::namespaceIs(dmaNamespace());
  std::atexit([] { DmaMem::dropNamespace(dmaNamespace()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static std::uint64_t inputs = 0;
  play(data, size);
  // Nothing of the input's world is left: its manager, shadows and chip went at the end of `play`.
  if (++inputs % kInputsPerNamespace == 0) DmaMem::dropNamespace(dmaNamespace());
  return 0;
}
