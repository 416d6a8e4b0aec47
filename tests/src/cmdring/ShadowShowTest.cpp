// The shadow tables' debug display: headings and raw headers, the entry selection modes, decoded and raw
// lines per table, entries never written read without stopping, and an image left byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/QitType.h"
#include "cmdring/KeldaL2HwTables.h"
#include "cmdring/KeldaL2ShadowShow.h"
#include "src/cmdring/helpers/CmdRingWorld.h"

namespace {

using CmdRingTest::World;
using KeldaL2::ShadowShow;

// What a display writes, through a memory file (a full-table display is larger than a pipe holds).
std::string shown(std::function<void(Qit::U32)> const& display) {
  // A memory file takes output of any size without blocking, so the display can run to its end
  // before a byte is read back.
  int const fd = memfd_create("shadow-show", 0);
  EXPECT_GE(fd, 0);
  display(static_cast<Qit::U32>(fd));
  // Seeking to the end yields the byte count. The pread below names offset 0 itself, so the file
  // position left at the end does not matter.
  std::string out(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
  close(fd);
  return out;
}

// Splits at each newline and drops it. A blank line stays as an empty string, while a final
// newline adds no extra piece: "a\n\nb\n" gives "a", "" and "b". The line counts checked below
// depend on this.
std::vector<std::string> lines(std::string const& s) {
  std::vector<std::string> out;
  std::size_t b = 0;
  for (std::size_t e; (e = s.find('\n', b)) != std::string::npos; b = e + 1)
    out.push_back(s.substr(b, e - b));
  if (b < s.size()) out.push_back(s.substr(b));
  return out;
}

// Makes a new request per call, so a setting made for one display cannot leak into the next.
// Without a fill function the factory's defaults stand.
Qit::Ptr<ShadowShow> request(std::function<void(ShadowShow&)> const& fill = {}) {
  Qit::Ptr<ShadowShow> r = KeldaL2::shadowShowFactory();
  if (fill) fill(*r);
  return r;
}

// Copies 16 bytes plus four bytes for each word of each entry. Being a copy, it can be compared
// with a second one taken after a display to show whether that display wrote to the table.
std::vector<std::uint8_t> image(KeldaCentral::HwTableBase const& t) {
  std::size_t const n = 16 + std::size_t(t.maxEntries()) * t.entrySzWords() * 4;
  return std::vector<std::uint8_t>(t.buf(), t.buf() + n);
}

// A table of another type ends the test with an exception instead of a null dereference. The
// returned reference does not keep the table alive, so the World it came from must outlive it.
template <class T, class P>
T& table(P const& p) {
  auto* t = dynamic_cast<T*>(p.ptr());
  if (t == nullptr) throw std::runtime_error("not a hardware table shadow");
  return *t;
}

// The debug command's example: "+VLAN_XLATE+ +CHIP+0+" (valid entries of module 0), read over a pipe.
TEST(ShadowShow, VlanXlateShowsAPortLineAndADipLine) {
  World w(2, 1);
  w.chip(0);
  w.insert(0, 0);
  auto& t = table<KeldaL2::VlanXlateHwTable>(w.mgr->vlanXlateTable(0));
  KeldaL2::VlanXlateParam p;
  // Entries 9 and 12 are written and the indexes between them are not, so a display that failed to
  // skip unwritten entries would show extra lines.
  p.entryIdIs(9);
  p.moduleIdIs(3);
  p.portIs(17);
  p.vlanIdIs(Bridging::VlanId(100));
  p.outVlanValidIs(true);
  p.outVlanIdIs(200);
  p.tagActionProfilePtrIs(5);
  t.updateEntry(p);
  KeldaL2::VlanXlateVxlanDipParam dip;
  dip.entryIdIs(12);
  dip.dipIs(Nexo::IpAddr::fromString("10.1.2.3"));
  t.updateVxlanDipEntry(dip);

  // The display finishes before the first read, on the same thread, so everything it writes must
  // fit in the pipe's buffer. The heading and two short lines do.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  t.show(static_cast<Qit::U32>(fds[1]), request([](ShadowShow& r) { r.moduleIdIs(0); }));
  // The write end has to be closed before the loop below: read returns 0 only when no writer is
  // left, and otherwise the loop would wait forever.
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  close(fds[0]);
  // Trailing spaces are part of the expected text. The port entry's values can be followed across
  // its line: VLAN 100 under Ovid, 200 under NewVid, port 17, module 3 and profile 5. The second
  // line comes from the DIP form and has its own, shorter layout.
  EXPECT_EQ(lines(out),
            (std::vector<std::string>{
                "Entry SrcType Valid MplsAct DisVlanCheck SVP Ovid NewVid Port ModId TAPP VlanAct Key",
                "9     1       1     0       0            0   100  200    17   3     5    1       4  ",
                "12    1    10.1.2.3         18   ",
            }));

  // Every index: lines only for the two written entries, and not one byte of the image changes.
  auto const before = image(t);
  std::string const all =
      shown([&](Qit::U32 fd) { t.show(fd, request([](ShadowShow& r) { r.allEntriesIs(true); })); });
  EXPECT_EQ(lines(all).size(), 3u);
  EXPECT_EQ(image(t), before);
}

TEST(ShadowShow, SourceVpValidEntriesAndTheRawHeader) {
  World w(2, 1);
  w.chip(0);
  w.insert(0, 0);
  auto& t = table<KeldaL2::SourceVpHwTable>(w.mgr->sourceVpTable());
  // Raw on an empty table: the counts line, the address line and the blank line only.
  std::string const raw =
      shown([&](Qit::U32 fd) { t.show(fd, request([](ShadowShow& r) { r.rawIs(true); })); });
  // The table's address differs from run to run, so the expected line is formatted here from the
  // live buffer pointer.
  char addr[160];
  std::snprintf(addr, sizeof addr,
                "SOURCE_VP Address: %p, magic: a3b1c1d1, maxEntries: 16384, numEntries: 0\n",
                static_cast<void*>(t.buf()));
  EXPECT_EQ(raw, "\nmaxEntries: 16384, numEntries: 0\n" + std::string(addr) + "\n\n");

  // The entries are written as 9, 0, 7 but expected as 0, 7, 9, which shows that the display goes
  // by index and not by order of writing. Index 0 also proves that a written first entry counts as
  // valid.
  for (std::uint32_t id : {9u, 0u, 7u}) {
    KeldaL2::SourceVpParam p;
    p.entryIdIs(id);
    p.vfiIs(100 + id);
    p.cmlFlagsNewIs(8);
    // Only entry 7 gets the flag, so the last column must read 0, 1, 0. The VFI of 100 plus the
    // index ties each line to its entry.
    p.networkPortIs(id == 7);
    t.updateEntry(p);
  }
  EXPECT_EQ(shown([&](Qit::U32 fd) { t.show(fd, request()); }),
            "SOURCE VP\n"
            "0     100  8    0    0   \n"
            "7     107  8    0    1   \n"
            "9     109  8    0    0   \n");
  // Raw: the header line counts the valid entries; each entry line is followed by an empty line.
  auto const rawLines = lines(shown([&](Qit::U32 fd) {
    // Both ends of the range are inclusive, so 7 to 7 selects exactly one entry. The header still
    // counts 3, because the range narrows the lines and not the count.
    t.show(fd, request([](ShadowShow& r) {
             r.rawIs(true);
             r.entryIdSetIs(true);
             r.startEntryIdIs(7);
             r.endEntryIdIs(7);
           }));
  }));
  // Seven pieces: an empty one from the leading newline, the counts line, the address line, two
  // empty ones, then the entry line at index 5 and the empty line after it.
  ASSERT_EQ(rawLines.size(), 7u);
  EXPECT_EQ(rawLines[1], "maxEntries: 16384, numEntries: 3");
  EXPECT_NE(rawLines[2].find("numEntries: 3"), std::string::npos);
  // Finding the text with rfind at position 0 is a prefix test. The digits after the second 0x are
  // left unchecked.
  EXPECT_EQ(rawLines[5].rfind("SOURCE_VP[7]:  0x3  | 0x", 0), 0u) << rawLines[5];
  EXPECT_EQ(rawLines[6], "");
}

TEST(ShadowShow, SelectionModesOnVfi) {
  World w(10, 1);  // chip type 2: the VFI line carries the class id
  w.chip(0);
  w.insert(0, 0);
  auto& t = table<KeldaL2::VfiHwTable>(w.mgr->vfiTable());
  // The range is marked as set even when every index is asked for, so the first case below really
  // puts the two modes in competition.
  auto range = [](bool all, std::uint32_t start, std::uint32_t end) {
    return request([=](ShadowShow& r) {
      r.allEntriesIs(all);
      r.entryIdSetIs(true);
      r.startEntryIdIs(start);
      r.endEntryIdIs(end);
    });
  };
  struct Case {
    Qit::Ptr<ShadowShow> req;
    std::size_t lines;  // heading included
    char const* last;
  };
  // No entry has been written yet, so a range, unlike the default mode, also shows unwritten
  // entries as zeros. A reversed range gives the heading alone. An end past the table is cut at
  // the last index: 8190 to 20000 leaves 8190 and 8191, three lines with the heading. A start of
  // 8192 is already outside.
  Case const cases[] = {
      {range(true, 5, 3), 1 + 8192, "8191  0    0    0    0    0x0  "},  // every index wins over the range
      {range(false, 5, 3), 1, "VFI"},
      {range(false, 8190, 20000), 3, "8191  0    0    0    0    0x0  "},
      {range(false, 8192, 8192), 1, "VFI"},
  };
  for (Case const& c : cases) {
    auto const l = lines(shown([&](Qit::U32 fd) { t.show(fd, c.req); }));
    EXPECT_EQ(l.size(), c.lines);
    EXPECT_EQ(l.back(), c.last);
  }
  KeldaL2::VfiParam p;
  p.entryIdIs(3);
  p.uucIndxIs(12);  // also the broadcast index
  t.updateEntry(p);
  // One value, 12, fills both the second and the third column. A single entry is printed without
  // the table's heading.
  EXPECT_EQ(shown([&](Qit::U32 fd) { t.showEntry(fd, request(), 3); }), "3     12   12   0    0    0x0  \n");
}

TEST(ShadowShow, EgressTablesAndTheSilentProfiles) {
  World w(2, 1);  // chip type 0: no class-id column on VFI
  w.chip(0);
  w.insert(0, 0);
  auto& vfi = table<KeldaL2::VfiHwTable>(w.mgr->vfiTable());
  // Entry 0 was never written, yet asking for it directly prints a line of zeros. The line ends
  // after the fifth column, without the 0x0 seen on the other chip type.
  EXPECT_EQ(shown([&](Qit::U32 fd) { vfi.showEntry(fd, request(), 0); }), "0     0    0    0    0   \n");

  auto& egrVfi = table<KeldaL2::EgrVfiHwTable>(w.mgr->egrVfiTable());
  auto const all = lines(
      shown([&](Qit::U32 fd) { egrVfi.show(fd, request([](ShadowShow& r) { r.allEntriesIs(true); })); }));
  EXPECT_EQ(all.front(), "EGR_VFI");
  EXPECT_EQ(all.back(), "8191  0    0    0    0   ");
  // The raw line starts with VFI although this table's heading is EGR_VFI. Since the prefix must
  // be the very start of the output, no header may come before a single raw entry.
  EXPECT_EQ(shown([&](Qit::U32 fd) {
              egrVfi.showEntry(fd, request([](ShadowShow& r) { r.rawIs(true); }), 2);
            }).rfind("VFI[2]:  0x0  | ", 0),
            0u);

  // EGR_VLAN_XLATE: every index up to 16383; an entry never written is a type-0 line of zeros; the DVP form
  // prints nothing decoded.
  auto& egr = table<KeldaL2::EgrVlanXlateHwTable>(w.mgr->egrVlanXlateTable(0));
  KeldaL2::EgrVlanXlateDvpParam dvp;
  dvp.entryIdIs(1);
  dvp.dvpIs(0x12);
  egr.updateVxlanDvpEntry(dvp);
  auto const before = image(egr);
  auto const e =
      lines(shown([&](Qit::U32 fd) { egr.show(fd, request([](ShadowShow& r) { r.allEntriesIs(true); })); }));
  // One heading plus 16384 indexes, less the DVP entry at index 1, which gives no line.
  EXPECT_EQ(e.size(), 1u + 16384u - 1u);
  EXPECT_EQ(e[0], "Entry Valid Ovid PortGrpId NewVid TAPP EntryType ");
  EXPECT_EQ(e[1], "0     0     0    0         0      0    0        ");
  // Position 2 holds index 2 and position 1 holds index 0, so the missing line is that of entry 1.
  EXPECT_EQ(e[2], "2     0     0    0         0      0    0        ");
  EXPECT_EQ(e.back().rfind("16383 ", 0), 0u);
  EXPECT_EQ(image(egr), before);

  auto& ivtap = table<KeldaL2::IngVlanTagActionProfileHwTable>(w.mgr->ivtapTable());
  auto& evtap = table<KeldaL2::EgrVlanTagActionProfileHwTable>(w.mgr->evtapTable());
  auto const req = request([](ShadowShow& r) { r.allEntriesIs(true); });
  // All four displays write to one file, so a single empty result proves that each of them is
  // silent, for the whole table and for one entry.
  EXPECT_EQ(shown([&](Qit::U32 fd) {
              ivtap.show(fd, req);
              evtap.show(fd, req);
              ivtap.showEntry(fd, req, 0);
              evtap.showEntry(fd, req, 0);
            }),
            "");
}

TEST(ShadowShow, TheRequestIsMadeByTypeNameWithItsDefaults) {
  Qit::QitType const* t = Qit::QitType::type("KeldaL2::ShadowShow");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->baseName(), "Qit::PtrInterface");
  std::vector<std::string> names;
  for (auto const& m : t->members()) names.push_back(m.name);
  // The vector comparison fixes the order of the members as well as their names, so adding,
  // renaming or moving one fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"table1", "table2", "raw", "allEntries", "entryIdSet",
                                             "startEntryId", "endEntryId", "version", "macCmpr", "macStr",
                                             "moduleId", "multicast"}));
  auto g = Qit::QitType::newInstance("KeldaL2::ShadowShow", Qit::GenericIf::List());
  using Op = Qit::GenericIf::AttributeOp;
  // Sets the flag through the attribute interface; the typed view taken from the same handle below
  // must then see it.
  g->attributeOp(Op(g->attributeId("raw"), Op::set), nullptr, Qit::genericIfValue(true));
  auto const& r = g->valueAs<ShadowShow>();
  EXPECT_TRUE(r.raw());
  EXPECT_FALSE(r.allEntries());
  EXPECT_EQ(r.moduleId(), 0u);
  // The type is built without arguments, so a single one is already refused.
  EXPECT_THROW(
      Qit::QitType::newInstance("KeldaL2::ShadowShow", Qit::GenericIf::List({Qit::genericIfValue(1)})),
      Qit::UnknownArgException);
}

}  // namespace

namespace {

using Op = Qit::GenericIf::AttributeOp;

// Looks the operation up by name and passes the arguments as one list. The operation kind is read
// even for calls that change the table, such as updateEntry.
Qit::Ptr<Qit::GenericIf> call(Qit::Ptr<Qit::GenericIf> const& g, char const* name,
                              std::vector<Qit::Ptr<Qit::GenericIf>> args) {
  return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr,
                        new Qit::GenericIf::List(std::move(args)));
}

// The eight tables are registered with their central base, made by name from their name, and reached by
// name; a write (a deletion too) hands the entry its command type.
TEST(HwTablesByName, RegisteredCalledByNameAndADeletionPassesItsCommandType) {
  struct Case {
    char const* type;
    char const* base;
  };
  Case const cases[] = {
      {"KeldaL2::SourceVpHwTable", "KeldaCentral::HwTableBaseMultiChip"},
      {"KeldaL2::VfiHwTable", "KeldaCentral::HwTableBaseMultiChip"},
      {"KeldaL2::EgrVfiHwTable", "KeldaCentral::HwTableBaseMultiChip"},
      {"KeldaL2::VlanXlateHwTable", "KeldaCentral::HwTableBaseSingleChip"},
      {"KeldaL2::VlanXlateEccHwTable", "KeldaL2::VlanXlateHwTable"},
      {"KeldaL2::EgrVlanXlateHwTable", "KeldaCentral::HwTableBaseSingleChip"},
      {"KeldaL2::IngVlanTagActionProfileHwTable", "KeldaCentral::HwTableBaseMultiChip"},
      {"KeldaL2::EgrVlanTagActionProfileHwTable", "KeldaCentral::HwTableBaseMultiChip"},
  };
  for (Case const& c : cases) {
    Qit::QitType const* t = Qit::QitType::type(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base);
    auto g =
        Qit::QitType::newInstance(c.type, Qit::GenericIf::List({Qit::genericIfValue(Qit::String8("t"))}));
    EXPECT_EQ(g->typeName(), c.type);
    EXPECT_EQ(static_cast<KeldaCentral::HwTableBase*>(g->obj())->name(), "t");
    EXPECT_GE(g->attributeId("show"), 0) << c.type;
    // The name is a required argument: an empty list is refused for each of the eight types.
    EXPECT_THROW(Qit::QitType::newInstance(c.type, Qit::GenericIf::List()), Qit::TypeException);
    // Not bound to any memory yet: nothing to show, and nothing stops.
    EXPECT_EQ(
        shown([&](Qit::U32 fd) {
          // Every index and raw together is the widest request, so an unbound table that printed
          // even a header would fail.
          call(g, "show", {Qit::genericIfValue(fd), Qit::genericIfValue(request([](ShadowShow& r) {
                             r.allEntriesIs(true);
                             r.rawIs(true);
                           }))});
          call(g, "showEntry",
               {Qit::genericIfValue(fd), Qit::genericIfValue(request()), Qit::genericIfValue(Qit::U32(0))});
        }),
        "");
  }

  World w(5, 1);  // chip type 4: every EGR_VLAN_XLATE form
  w.chip(0);
  w.insert(0, 0);
  // The handle wraps the manager's own table and not a copy, so what is written by name can be
  // checked through the manager below.
  auto src = Qit::genericIf(
      Qit::Ptr<KeldaL2::SourceVpHwTable>(&table<KeldaL2::SourceVpHwTable>(w.mgr->sourceVpTable())));
  KeldaL2::SourceVpParam p;
  p.entryIdIs(4);
  p.vfiIs(7);
  call(src, "updateEntry", {Qit::genericIfValue(p)});
  EXPECT_EQ(
      call(src, "getParam", {Qit::genericIfValue(Qit::U32(4))})->valueAs<KeldaL2::SourceVpParam>().vfi(), 7u);
  // The same parameter is reused and still carries VFI 7, but the entry displayed afterwards is
  // all zeros: deletion clears the fields and leaves the command type readable.
  p.deletionIs(true);
  call(src, "updateEntry", {Qit::genericIfValue(p)});
  call(src, "verify", {Qit::genericIfValue(p)});
  EXPECT_EQ(w.mgr->sourceVpTable()->entryCmdsType(4), KeldaCentral::CmdsType(43));
  std::string const out = shown([&](Qit::U32 fd) {
    call(src, "showEntry",
         {Qit::genericIfValue(fd), Qit::genericIfValue(KeldaL2::shadowShowFactory()),
          Qit::genericIfValue(Qit::U32(4))});
  });
  EXPECT_EQ(out, "4     0    0    0    0   \n");

  auto& vx = table<KeldaL2::VlanXlateHwTable>(w.mgr->vlanXlateTable(0));
  auto vg = Qit::genericIf(Qit::Ptr<KeldaL2::VlanXlateHwTable>(&vx));
  // The type is set before the write, and entry 3 must then report 90, which shows that the DIP
  // form's deletion takes the value configured on the table.
  call(vg, "cmdsTypeVxlanDipIs", {Qit::genericIfValue(KeldaCentral::CmdsType(90))});
  KeldaL2::VlanXlateVxlanDipParam dip;
  dip.entryIdIs(3);
  dip.deletionIs(true);
  call(vg, "updateVxlanDipEntry", {Qit::genericIfValue(dip)});
  EXPECT_EQ(vx.entryCmdsType(3), KeldaCentral::CmdsType(90));

  auto& egr = table<KeldaL2::EgrVlanXlateHwTable>(w.mgr->egrVlanXlateTable(0));
  struct Form {
    std::function<void()> del;
    std::uint32_t cmds;
  };
  // All four forms delete the same index 1, each with a different expected type. A form that
  // failed to store its own would leave the previous one's number, for example 48 where 49 is due.
  Form const forms[] = {
      {[&] {
         KeldaL2::EgrVlanXlateParam e;
         e.entryIdIs(1);
         e.deletionIs(true);
         egr.updateEntry(e);
       },
       48},
      {[&] {
         KeldaL2::EgrVlanXlateDvpParam e;
         e.entryIdIs(1);
         e.deletionIs(true);
         egr.updateVxlanDvpEntry(e);
       },
       49},
      {[&] {
         KeldaL2::EgrVlanXlateDvpVfiParam e;
         e.entryIdIs(1);
         e.deletionIs(true);
         egr.updateEgrVlanXlateDvpVfiEntry(e);
       },
       50},
      {[&] {
         KeldaL2::EgrVlanXlateVxlanVfiParam e;
         e.entryIdIs(1);
         e.deletionIs(true);
         egr.updateVxlanVfiEntry(e);
       },
       51},
  };
  for (Form const& f : forms) {
    f.del();
    EXPECT_EQ(egr.entryCmdsType(1), KeldaCentral::CmdsType(f.cmds));
  }
}

// A read-back asked by name of an entry never written (no marker bits of its form) is the range error
// naming the entry, its table and the form, and the agent goes on; a written entry reads back by name; the
// compiled read-back still takes an unwritten entry for a broken invariant.
TEST(HwTablesByName, aNeverWrittenEntryReadBackByNameIsRefusedWithTheRangeError) {
  World w(5, 1);
  w.chip(0);
  w.insert(0, 0);
  auto& sv = table<KeldaL2::SourceVpHwTable>(w.mgr->sourceVpTable());
  auto& egr = table<KeldaL2::EgrVlanXlateHwTable>(w.mgr->egrVlanXlateTable(0));
  auto src = Qit::genericIf(Qit::Ptr<KeldaL2::SourceVpHwTable>(&sv));
  auto eg = Qit::genericIf(Qit::Ptr<KeldaL2::EgrVlanXlateHwTable>(&egr));
  struct Case {
    Qit::Ptr<Qit::GenericIf> g;
    char const* op;
    char const* form;
  };
  Case const cases[] = {
      {src, "getParam", "SOURCE_VP"},
      {eg, "getVxlanDvpParam", "EGR_VLAN_XLATE DVP"},
      {eg, "getVxlanVfiParam", "EGR_VLAN_XLATE VXLAN VFI"},
      {eg, "getEgrVlanXlateDvpVfiParam", "EGR_VLAN_XLATE DVP VFI"},
  };
  for (Case const& c : cases) {
    // The name is taken from the table itself, so the expected message follows whatever the
    // manager called it. Within the loop this variable hides the helper function of the same name.
    std::string const table = static_cast<KeldaCentral::HwTableBase*>(c.g->obj())->name();
    try {
      call(c.g, c.op, {Qit::genericIfValue(Qit::U32(6))});
      // Reached only when the call returns without throwing. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << c.op;
    } catch (Qit::RangeException const& e) {
      EXPECT_EQ(std::string(e.what()), "entry id 6 of table " + table + " holds no " + c.form + " entry");
    }
  }
  // Same table and same index as the first case, but called directly: the error is now the
  // assertion type and not the range one.
  EXPECT_THROW(sv.getParam(6), Qit::AssertionFailure);

  // Writing index 6 and reading it back by name shows that the refusals above came from the
  // missing entry and not from the index.
  KeldaL2::SourceVpParam p;
  p.entryIdIs(6);
  p.vfiIs(9);
  sv.updateEntry(p);
  EXPECT_EQ(
      call(src, "getParam", {Qit::genericIfValue(Qit::U32(6))})->valueAs<KeldaL2::SourceVpParam>().vfi(), 9u);
  KeldaL2::EgrVlanXlateDvpParam d;
  d.entryIdIs(6);
  d.dvpIs(300);
  egr.updateVxlanDvpEntry(d);
  EXPECT_EQ(call(eg, "getVxlanDvpParam", {Qit::genericIfValue(Qit::U32(6))})
                ->valueAs<KeldaL2::EgrVlanXlateDvpParam>()
                .dvp(),
            300u);
}

}  // namespace
