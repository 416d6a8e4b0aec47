// By-name access to the MAC table shadow's family: the shadow's flush test of one entry, the flush worker,
// its bookmark's type record, the topology helper and the VFI-mode rewrite. Each row names a member, gives
// its arguments (each its own value) and expects the result or the framework's error text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KeldaCentral/VfiModeVfpPortStatus.h"
#include "Qit/ActivityManager.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Records/BridgingStatus.h"
#include "ShadowWorld.h"
#include "mac/machine/KeldaL2TopoHelper.h"
#include "mac/shadow/KeldaL2VfiModeFlushSm.h"

namespace ShadowTest {
namespace {

using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// One access by name: "null" for no result, the result's text, or the error's.
struct Row {
  char const* what;
  std::function<Qit::Ptr<Qit::GenericIf>()> target;
  char const* member;
  unsigned op;
  std::function<Qit::Ptr<Qit::GenericIf>()> value;  // an argument list, one value, or none
  std::string result;
};

std::string outcome(Row const& r) {
  try {
    Qit::Ptr<Qit::GenericIf> const g = r.target();
    Qit::Ptr<Qit::GenericIf> const value = r.value ? r.value() : nullptr;
    Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(r.member), r.op), nullptr, value);
    return got ? std::string(got->strRep()) : std::string("null");
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

Qit::Ptr<Qit::GenericIf> list(Items items) { return new Qit::GenericIf::List(std::move(items)); }

class ShadowByName : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    start();
    shadow->handleModule(module(0, 1), true);
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet1"), KeldaPortId(0, 1));
    topo = new KeldaL2::TopoHelper(&helper);
    topo->acsdIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd.ptr()));
    status = new KeldaCentral::VfiModeVfpPortStatus("vfiModeStatus");
    helper.bridging = new Bridging::Status("bridgingStatus");
    rewrite = KeldaL2::VfiModeFlushSm::VfiModeFlushSmIs(status, &helper);
  }
  void TearDown() override {
    rewrite = nullptr;
    topo = nullptr;
    ShadowWorld::TearDown();
  }
  // A valid learned entry on module 0, port 1 (Ethernet1), programmed on module 0.
  MacEntry learned(std::uint32_t n) {
    MacEntry e(key(n));
    e.validIs(1);
    e.modIdIs(0);
    e.portIs(1);
    e.bitmapIs(0x1);
    e.learningBitmapIs(0x1);
    return e;
  }
  Qit::Ptr<Ozo::IndirectAccessMacCmd> portFlush(std::uint64_t txn) {
    return Qit::Ptr<Ozo::IndirectAccessMacCmd>(
        KeldaL2::keldaMacAddrCmdFactory(Ozo::macCmdFlushPort,
                                        Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId(1)),
                                        Nexo::IntfId("Ethernet1"), Bridging::EntryType(0), -1, txn, 0,
                                        PortType::fpPort, KeldaPortId(0, 1), KeldaLag(), KeldaL2::VxlanInfo())
            .ptr());
  }
  Qit::Ptr<KeldaL2::TopoHelper> topo;
  Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus> status;
  Qit::Ptr<KeldaL2::VfiModeFlushSm> rewrite;
};

TEST_F(ShadowByName, MembersAndOperationsTakeTheirNamedArguments) {
  learn(key(1), "Ethernet1");
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet1", 0x1));
  auto sh = [&] { return Qit::genericIf(shadow); };
  auto worker = [&] { return Qit::genericIf(shadow->flushSm()); };
  auto tp = [&] { return Qit::genericIf(topo); };
  auto vfi = [&] { return Qit::genericIf(rewrite); };
  auto cmdIf = [&](std::uint64_t txn) { return [this, txn] { return Qit::genericIfValue(portFlush(txn)); }; };
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const otherFcsd =
      new KeldaCentral::FeatureAgentCommonSmData("otherFcsd");
  std::string const shadowText = Qit::genericIf(shadow)->strRep();
  // The common data is named by its type.
  std::string const fcsdText = "KeldaCentral::FeatureAgentCommonSmData";
  std::string const otherText = fcsdText;
  Row const rows[] = {
      // The shadow's flush test of one entry: (entry, cmd).
      {"entry the command covers", sh, "maybeFlushL2Entry", Op::read,
       [&] {
         return list({v(learned(50)), cmdIf(7)()});
       },
       "True"},
      {"entry on another port", sh, "maybeFlushL2Entry", Op::read,
       [&] {
         MacEntry e = learned(51);
         e.portIs(4);
         return list({v(e), cmdIf(7)()});
       },
       "False"},
      {"no command", sh, "maybeFlushL2Entry", Op::read, [&] { return list({v(learned(1))}); },
       "type mismatch: cmd"},
      {"command first", sh, "maybeFlushL2Entry", Op::read,
       [&] {
         return list({cmdIf(7)(), v(learned(1))});
       },
       "type mismatch: entry"},
      {"one too many", sh, "maybeFlushL2Entry", Op::read,
       [&] {
         return list({v(learned(1)), cmdIf(7)(), v(true)});
       },
       "unexpected argument for maybeFlushL2Entry"},
      // The shadow's entry operations, each with its key or module.
      {"bitmap of the entry", sh, "getModBitmap", Op::read, [] { return list({v(key(1))}); }, "1"},
      {"bitmap, one too many", sh, "getModBitmap", Op::read,
       [] {
         return list({v(key(1)), v(true)});
       },
       "unexpected argument for getModBitmap"},
      {"mark without its key", sh, "markForDeletion", Op::read, [] { return list({}); },
       "type mismatch: key"},
      {"validate of a number", sh, "validateEntry", Op::read, [] { return list({v(Qit::U32(1))}); },
       "type mismatch: key"},
      {"module done without its id", sh, "handleModuleInitialized", Op::read, [] { return list({}); },
       "type mismatch: modId"},
      {"module done of a flag", sh, "handleModuleInitialized", Op::read, [] { return list({v(true)}); },
       "type mismatch: modId"},
      // The flush worker: its shadow, the request, the backlog and one key of a slice.
      {"worker's shadow", worker, "macTblShadow", Op::read, nullptr, shadowText},
      {"backlog before a request", worker, "backlogSize", Op::read, [] { return list({}); }, "0"},
      {"flush accepted, busy", worker, "flush", Op::read, [&] { return list({cmdIf(9)()}); },
       "'macProgramBusy'"},
      {"flush without its command", worker, "flush", Op::read, [] { return list({}); }, "type mismatch: cmd"},
      {"flush of a number", worker, "flush", Op::read, [] { return list({v(Qit::U32(9))}); },
       "type mismatch: cmd"},
      // No backlog is counted before the request's first slice has run.
      {"backlog before the first slice", worker, "backlogSize", Op::read, [] { return list({}); }, "0"},
      {"a slice that finishes", worker, "processBacklog", Op::read, [] { return list({v(Qit::now())}); },
       "1"},
      {"a slice without its start", worker, "processBacklog", Op::read, [] { return list({}); },
       "type mismatch: startTime"},
      {"key within the slice", worker, "removeIfValidDynamicEntry", Op::read,
       [] {
         return list({v(Qit::now() + 1.0), v(key(1))});
       },
       "True"},
      {"slice over", worker, "removeIfValidDynamicEntry", Op::read,
       [] {
         return list({v(Qit::now() - 1.0), v(key(1))});
       },
       "False"},
      // A key the shadow does not hold is outside input: refused, naming it, and nothing is removed; once
      // the slice is over no key is looked at.
      {"key outside the shadow", worker, "removeIfValidDynamicEntry", Op::read,
       [] {
         return list({v(Qit::now() + 1.0), v(key(0xfffe, 4094))});
       },
       "key 00:1c:73:00:ff:fe/4094: not in the MAC table shadow"},
      {"key outside the shadow, slice over", worker, "removeIfValidDynamicEntry", Op::read,
       [] {
         return list({v(Qit::now() - 1.0), v(key(0xfffe, 4094))});
       },
       "False"},
      {"no key", worker, "removeIfValidDynamicEntry", Op::read, [] { return list({v(Qit::now())}); },
       "type mismatch: key"},
      {"key first", worker, "removeIfValidDynamicEntry", Op::read,
       [] {
         return list({v(key(1)), v(Qit::now())});
       },
       "type mismatch: stopTime"},
      // The topology helper.
      {"threshold", tp, "thresholdForFlushAll", Op::read, nullptr, "8"},
      {"threshold set", tp, "thresholdForFlushAll", Op::set, [] { return v(Qit::U16(3)); }, "null"},
      {"threshold as set", tp, "thresholdForFlushAll", Op::read, nullptr, "3"},
      // The double is no state machine: none (the state machine's own is read in the helper's tests).
      {"topology's state machine", tp, "macHelper", Op::read, nullptr, "null"},
      {"topology's common data", tp, "fcsd", Op::read, nullptr, fcsdText},
      // The VFI-mode rewrite.
      {"rewrite's common data, none yet", vfi, "fcsd", Op::read, nullptr, "null"},
      {"rewrite's common data set", vfi, "fcsd", Op::set, [&] { return v(otherFcsd); }, "null"},
      {"rewrite's common data as set", vfi, "fcsd", Op::read, nullptr, otherText},
      {"rewrite's state machine", vfi, "macAddrSmHelper", Op::read, nullptr, "null"},
      {"rewrite of one VLAN", vfi, "rewriteMacs", Op::read,
       [] {
         return list({v(Nexo::IntfId("Ethernet1")), v(Bridging::VlanId(20))});
       },
       "null"},
      {"rewrite without its VLAN", vfi, "rewriteMacs", Op::read,
       [] { return list({v(Nexo::IntfId("Ethernet1"))}); }, "type mismatch: vlanId"},
      {"rewrite with the VLAN first", vfi, "rewriteMacs", Op::read,
       [] {
         return list({v(Bridging::VlanId(20)), v(Nexo::IntfId("Ethernet1"))});
       },
       "type mismatch: intfId"},
      {"one interface's entry", vfi, "handleVfiModeVfpPortStatus", Op::read,
       [] { return list({v(Nexo::IntfId("Ethernet2"))}); }, "null"},
      {"entry without its interface", vfi, "handleVfiModeVfpPortStatus", Op::read, [] { return list({}); },
       "type mismatch: intf"},
  };
  for (Row const& r : rows) EXPECT_EQ(outcome(r), r.result) << r.what;
  // What the calls did: the entry covered was removed, the worker's request removed the learned entry (the
  // key asked after it is marked already); the threshold and the common data are the ones set; the rewrite
  // flushed its VLAN.
  EXPECT_EQ(helper.removed, (std::vector<Bridging::MacVlanPair>{key(50), key(1)}));
  EXPECT_EQ(topo->thresholdForFlushAll(), 3);
  EXPECT_EQ(rewrite->fcsd(), otherFcsd);
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{20, "Ethernet1"}}));
}

// The type records: the members in their order (the rewrite's common data first) and the bookmark's list
// constructor, all or nothing.
TEST_F(ShadowByName, TypeRecordsListTheirMembersAndTheBookmarkIsMadeFromItsThree) {
  auto names = [](char const* type) {
    std::vector<std::string> out;
    Qit::QitType const* t = Qit::QitType::type(type);
    if (t == nullptr) return out;
    for (auto const& m : t->members()) out.push_back(m.name);
    return out;
  };
  auto tail = [&](char const* type, std::size_t n) {
    std::vector<std::string> all = names(type);
    return std::vector<std::string>(all.end() - std::ptrdiff_t(std::min(n, all.size())), all.end());
  };
  EXPECT_EQ(names("KeldaL2::VfiModeFlushSm"),
            (std::vector<std::string>{"fcsd", "vfiModeVfpPortStatus", "macAddrSmHelper",
                                      "handleVfiModeVfpPortStatus", "rewriteMacs"}));
  EXPECT_EQ(tail("KeldaL2::TopoHelper", 3),
            (std::vector<std::string>{"thresholdForFlushAll", "macHelper", "fcsd"}));
  EXPECT_EQ(tail("KeldaL2::FlushSm", 5),
            (std::vector<std::string>{"macTblShadow", "flush", "backlogSize", "processBacklog",
                                      "removeIfValidDynamicEntry"}));
  EXPECT_EQ(names("KeldaL2::FlushBookmark"), (std::vector<std::string>{"key", "valid", "intfId"}));
  EXPECT_EQ(topo->attributeString(KeldaL2::TopoHelper::AttrId::macHelper), "macHelper");

  auto make = [](Items items) -> std::string {
    try {
      return Qit::QitType::newInstance("KeldaL2::FlushBookmark", Qit::GenericIf::List(std::move(items)))
          ->strRep();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  struct Made {
    Items args;
    std::string result;
  } const made[] = {
      {{}, KeldaL2::FlushBookmark().qitStrep()},
      {{v(key(3)), v(true), v(Nexo::IntfId("Ethernet2"))},
       KeldaL2::FlushBookmark(key(3), true, Nexo::IntfId("Ethernet2")).qitStrep()},
      {{v(key(3))}, "type mismatch: valid"},
      {{v(key(3)), v(true)}, "type mismatch: intfId"},
      {{v(key(3)), v(true), v(Nexo::IntfId("Ethernet2")), v(true)}, "unexpected argument for FlushBookmark"},
  };
  for (Made const& m : made) EXPECT_EQ(make(m.args), m.result) << m.args.size() << " arguments";

  // The flush worker by type name from its clock and its shadow, each argument under its own name; the
  // worker made so holds its shadow (one reference more while it lives).
  Qit::Ptr<Qit::Clock const> const clock(Qit::activityManager()->clock());
  struct Worker {
    Items args;
    std::string result;
  } const workers[] = {
      {{v(clock), v(shadow)}, "made, holding its shadow"},
      {{v(clock), Qit::genericIf(shadow)}, "made, holding its shadow"},
      {{}, "type mismatch: clock"},
      {{v(clock)}, "type mismatch: macTblShadow"},
      {{v(shadow), v(clock)}, "type mismatch: clock"},
      {{v(Qit::Ptr<Qit::Clock const>()), v(shadow)}, "type mismatch: clock"},
      {{v(clock), v(Qit::Ptr<KeldaL2::MacTblShadow>())}, "type mismatch: macTblShadow"},
      {{v(clock), v(Qit::U32(1))}, "type mismatch: macTblShadow"},
      {{v(clock), v(shadow), v(true)}, "unexpected argument for FlushSm"},
  };
  // The table holds references of its own; a worker made holds one more while it lives.
  Qit::U32 const shadowRefs = shadow->references();
  auto makeWorker = [&](Items items) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const g =
          Qit::QitType::newInstance("KeldaL2::FlushSm", Qit::GenericIf::List(std::move(items)));
      auto* const w = dynamic_cast<KeldaL2::FlushSm*>(g->obj());
      if (!w || w->macTblShadow() != shadow.ptr() || w->status() != KeldaL2::FlushSm::smIdle) return "wrong";
      return shadow->references() == shadowRefs + 1 ? "made, holding its shadow" : "made, shadow not held";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  for (Worker const& w : workers) EXPECT_EQ(makeWorker(w.args), w.result) << w.args.size() << " arguments";
  EXPECT_EQ(shadow->references(), shadowRefs) << "the workers made by name let go of their shadow";
}

}  // namespace
}  // namespace ShadowTest
