// Arbitrary chip answers on the command ring's table writes: a chip whose every answer comes from the
// input (the acknowledgement word, an S-channel error at any address, a lost completion) takes the writes
// of a few VLAN_XLATE entries (written to one chip, their acknowledgements read back) and VFI entries
// (written to every chip, no answer), and as the input's first byte picks them EGR_VLAN_XLATE entries (one
// chip, acknowledged), SOURCE_VP and EGR_VFI entries, both VTAP tables' entries (every chip) and the bulk
// downloads of both per-module tables. Whatever the chip says, the manager neither stops nor loops: once
// the input is spent the chip answers well, the ring's time-outs end what was lost, and within a bounded
// number of passes and minutes (a ring time-out and a re-post delay per lost completion, then eight) nothing
// is left in flight and no VLAN_XLATE entry is pending.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SchanAccel/SchanDevice.h"
#include "tests/src/cmdring/helpers/CmdRingWorld.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::uint32_t kModule = 2;

// The chip of module 2: each message takes a byte of the input (and for some answers four more).
class AnsweringChip : public SchanAccel::SchanDevice {
 public:
  AnsweringChip(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {
    SchanAccel::SchanDeviceRegistry::instance().deviceIs(kModule, this);
  }
  ~AnsweringChip() override { SchanAccel::SchanDeviceRegistry::instance().deviceIs(kModule, nullptr); }

  SchanAccel::SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords) override {
    ++messages;
    SchanAccel::SchanResult result;
    std::uint32_t const good = 0x28000000u;  // opcode 10, no error
    if (at_ >= size_) {
      if (respWords > 0) resp[0] = good;
      return result;
    }
    std::uint8_t const what = data_[at_++];
    switch (what & 3) {
      case 0:
        if (respWords > 0) resp[0] = good;
        break;
      case 1:  // an S-channel error, at the message's address or the input's
        result.failed = true;
        result.errorCode = what >> 4;
        result.failedAddr = (what & 4) && reqWords > 1 ? req[1] : take();
        if (respWords > 0) resp[0] = good | 0x40u;
        break;
      case 2:  // executed, but its completion never reaches the ring
        result.completed = false;
        if (respWords > 0) resp[0] = good;
        break;
      default:  // whatever answer word the input holds
        if (respWords > 0) resp[0] = take();
        break;
    }
    return result;
  }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte: the entries of each table (1 to 8), then which other tables are written.
  std::uint8_t const entries = 1 + data[0] % 8;
  bool const egress = data[0] & 0x08, virtualPorts = data[0] & 0x10, egrVfi = data[0] & 0x20,
             tagActions = data[0] & 0x40, downloads = data[0] & 0x80;
  CmdRingTest::World w(2, 4);
  AnsweringChip chip(data + 1, size - 1);
  w.insert(kModule, 0);
  w.run();
  for (std::uint32_t i = 0; i < entries; ++i) {
    KeldaL2::VlanXlateParam x;
    x.moduleIdIs(kModule);
    x.entryIdIs(10 + i);
    x.portIs(1 + i);
    x.entryTypeIs(KeldaL2::vlanXlate);
    x.programHwIs(true);
    w.mgr->postVlanXlateCommand(x);
    KeldaL2::VfiParam v;
    v.entryIdIs(100 + i);
    v.uucIndxIs(static_cast<std::uint16_t>(i));
    v.programHwIs(true);
    w.mgr->postVfiCommand(v);
    if (egress) {
      KeldaL2::EgrVlanXlateParam e;
      e.moduleIdIs(kModule);
      e.entryIdIs(20 + i);
      e.entryTypeIs(KeldaL2::egrVlanXlate);
      e.portGroupIdIs(1 + i);
      e.outVlanIdIs(static_cast<Qit::U16>(300 + i));
      e.programHwIs(true);
      w.mgr->postEgrVlanXlateCommand(e);
    }
    if (virtualPorts) {
      KeldaL2::SourceVpParam p;
      p.entryIdIs(200 + i);
      p.vfiIs(100 + i);
      p.programHwIs(true);
      w.mgr->postSourceVpCommand(p);
    }
    if (egrVfi) {
      KeldaL2::EgrVfiParam p;
      p.entryIdIs(100 + i);
      p.stgIs(static_cast<Qit::U16>(i));
      w.mgr->postEgrVfiCommand(p);
    }
    if (tagActions) {
      KeldaL2::IvtapParam in;
      in.entryIdIs(1 + i);
      in.utOtagActionIs(1);
      in.programHwIs(true);
      w.mgr->postIvtapCommand(in);
      KeldaL2::EvtapParam out;
      out.entryIdIs(1 + i);
      out.sotOtagActionIs(2);
      out.programHwIs(true);
      w.mgr->postEvtapCommand(out);
    }
  }
  if (downloads) {
    w.mgr->downloadVlanXlateTable();
    w.mgr->downloadEgrVlanXlateTable();
  }
  // Every answer of the input, then good ones: the ring's completion time-out (60 s) ends a lost batch, and
  // an entry refused again in a row is posted again only after a growing delay (at most 60 s), so each lost
  // completion of the input may cost two rounds of its own; eight more once the input is spent.
  Qit::ManualClockScope clock(100.0);
  for (std::size_t round = 0, after = 0; after < 8 && round < 2 * size + 8; ++round) {
    Qit::activityManager()->runUntilIdle(20000);
    clock.advance(61.0);
    if (chip.spent()) ++after;
  }
  Qit::activityManager()->runUntilIdle(20000);
  auto table = w.mgr->vlanXlateTable(kModule);
  for (std::uint32_t i = 0; i < entries; ++i) check(!table->pending(10 + i));
  check(chip.messages < 100000);
  w.remove(kModule);
  w.run();
  return 0;
}
