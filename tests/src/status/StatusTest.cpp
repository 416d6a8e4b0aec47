// The L2 status records: ids and defaults, setters and notification, the value's text form, the
// attribute-log output of each change (dirty bits while the log is full, the child's announcement and
// deletion) and the input side (records made from the log, values applied without an echo, a bad message
// refused after the good ones before it).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Qit/Dir.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/NboAttrLog.h"
#include "Qit/QitType.h"
#include "status/KeldaL2Status.h"

namespace {

using KeldaL2::StatusCmdRingPrgm;
using KeldaL2::StatusRequest;
using KeldaL2::StatusResponse;
using KeldaL2::StatusSchanAccel;
namespace Log = Qit::NboAttrLog;

std::vector<std::string> names(char const* type) {
  std::vector<std::string> out;
  for (auto const& m : Qit::QitType::type(type)->members())
    out.push_back(m.name + "=" + std::to_string(m.id));
  return out;
}

TEST(StatusRecords, IdsDefaultsAndTypeRecords) {
  EXPECT_EQ(StatusResponse::AttrId::id, 258);
  EXPECT_EQ(StatusResponse::AttrId::schanAccel, 262);
  EXPECT_EQ(StatusResponse::AttrId::cmdRingPrgm, 263);
  EXPECT_EQ(StatusCmdRingPrgm::AttrId::pendingVfis, 258);
  EXPECT_EQ(StatusCmdRingPrgm::AttrId::downloadingEvtaps, 271);
  EXPECT_EQ(StatusSchanAccel::AttrId::totalCmds, 2);
  EXPECT_EQ(StatusSchanAccel::AttrId::pendingCmds, 3);
  EXPECT_EQ(names("KeldaL2::StatusRequest"),
            (std::vector<std::string>{"qitHasAttrLogInterface=154", "id=258"}));
  EXPECT_EQ(
      names("KeldaL2::StatusResponse"),
      (std::vector<std::string>{"qitHasAttrLogInterface=154", "id=258", "updatedTime=259", "numCmdRings=260",
                                "numCopsAttached=261", "schanAccel=262", "cmdRingPrgm=263"}));
  EXPECT_EQ(names("KeldaL2::StatusSchanAccel"), (std::vector<std::string>{"totalCmds=2", "pendingCmds=3"}));
  for (char const* t : {"KeldaL2::StatusRequest", "KeldaL2::StatusResponse", "KeldaL2::StatusCmdRingPrgm"})
    EXPECT_EQ(Qit::QitType::type(t)->baseName(), "Qit::Entity") << t;

  auto r = Qit::QitType::newEntity("KeldaL2::StatusResponse", Qit::Name("resp"), nullptr);
  auto* resp = dynamic_cast<StatusResponse*>(r.ptr());
  ASSERT_NE(resp, nullptr);
  EXPECT_EQ(resp->cmdRingPrgm(), nullptr);
  EXPECT_EQ(resp->schanAccel(), StatusSchanAccel());
  EXPECT_EQ(resp->attributeString(258), "id");
  EXPECT_EQ(resp->attributeString(263), "cmdRingPrgm");
  auto child = resp->cmdRingPrgmIs();
  EXPECT_EQ(child->attributeString(258), "pendingVfis");
  EXPECT_EQ(child->attributeString(263), "pendingIvtaps");
  EXPECT_EQ(child->parent(), resp);
  EXPECT_THROW(Qit::QitType::newEntity("KeldaL2::StatusCmdRingPrgm", Qit::Name("c"), nullptr),
               Qit::InternalException);
  auto g = Qit::QitType::newInstance("KeldaL2::StatusRequest",
                                     Qit::GenericIf::List({Qit::genericIfValue(Qit::Name("q"))}));
  EXPECT_EQ(g->valueAs<StatusRequest>().name(), "q");
}

// By name: the attribute-log marker on every entity type, and the ids of a few attributes.
TEST(StatusRecords, ByNameTheMarkerAndTheIds) {
  auto resp = KeldaL2::statusResponseFactory("r");
  auto child = resp->cmdRingPrgmIs();
  auto req = KeldaL2::statusRequestFactory("q");
  Qit::Ptr<Qit::GenericIf> const ifs[] = {Qit::genericIf(resp), Qit::genericIf(child), Qit::genericIf(req)};
  for (auto const& g : ifs) {
    SCOPED_TRACE(g->typeName());
    EXPECT_EQ(g->attributeId("qitHasAttrLogInterface"), 154);
    EXPECT_TRUE(g->attributeOp({154, Qit::GenericIf::AttributeOp::read}, nullptr, nullptr)->valueAs<bool>());
    EXPECT_THROW(g->attributeOp({154, Qit::GenericIf::AttributeOp::set}, nullptr, Qit::genericIfValue(false)),
                 Qit::Exception);
  }
  EXPECT_EQ(ifs[0]->attributeId("numCopsAttached"), 261);
  EXPECT_EQ(ifs[1]->attributeId("pendingEvtaps"), 264);
  EXPECT_EQ(Qit::genericIfValue(StatusSchanAccel())->attributeId("pendingCmds"), 3);
  ifs[0]->attributeOp({260, Qit::GenericIf::AttributeOp::set}, nullptr, Qit::genericIfValue(Qit::U32(4)));
  EXPECT_EQ(resp->numCmdRings(), 4u);
}

struct Counting : StatusResponse::NotifieeConst {
  std::vector<std::string> heard;
  void onUpdatedTime() override { heard.push_back("time"); }
  void onId() override { heard.push_back("id"); }
  void onCmdRingPrgm() override { heard.push_back("child"); }
  void onSchanAccel() override { throw std::runtime_error("watcher failed"); }
  void onNotificationException(Qit::AttributeId id) override {
    heard.push_back("failed " + std::to_string(id));
  }
};

TEST(StatusRecords, SettersNotifyOnlyRealChanges) {
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Counting> c = new Counting;
  c->notifierIs(resp);
  resp->idIs(0);
  resp->idIs(5);
  resp->idIs(5);
  resp->updatedTimeIs(std::numeric_limits<double>::quiet_NaN());
  resp->updatedTimeIs(std::numeric_limits<double>::quiet_NaN());  // NaN never equals: a change each time
  StatusSchanAccel a;
  a.totalCmdsIs(3);
  resp->schanAccelIs(a);
  auto child = resp->cmdRingPrgmIs();
  EXPECT_EQ(resp->cmdRingPrgmIs(), child);  // made once, told once
  EXPECT_EQ(resp->cmdRingPrgmDel(), child);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(resp->cmdRingPrgmDel(), nullptr);
  EXPECT_EQ(c->heard, (std::vector<std::string>{"id", "time", "time", "failed 262", "child", "child"}));
}

// The request's id stepped: the new id back (modulo 2^64), onId only on a change, the increment count moved
// on every step and the change count never.
TEST(StatusRecords, IdStepsReturnTheNewIdAndTellOnlyChanges) {
  struct IdWatcher : StatusRequest::NotifieeConst {
    int heard = 0;
    void onId() override { ++heard; }
  };
  auto req = KeldaL2::statusRequestFactory("q");
  Qit::Ptr<IdWatcher> w = new IdWatcher;
  w->notifierIs(req);
  req->idIs(std::numeric_limits<Qit::U64>::max() - 1);
  Qit::U64 const changes = req->changeCount();
  Qit::U64 const steps = req->incrementCount();
  struct Step {
    Qit::U64 delta;
    Qit::U64 id;
    int heard;
  };
  Step const table[] = {
      {0, std::numeric_limits<Qit::U64>::max() - 1, 1},
      {1, std::numeric_limits<Qit::U64>::max(), 2},
      {1, 0, 3},  // wraps
      {0, 0, 3},
      {5, 5, 4},
  };
  for (Step const& s : table) {
    EXPECT_EQ(req->idInc(s.delta), s.id) << s.delta;
    EXPECT_EQ(req->id(), s.id);
    EXPECT_EQ(w->heard, s.heard) << s.delta;
  }
  EXPECT_EQ(req->changeCount(), changes);
  EXPECT_EQ(req->incrementCount(), steps + std::size(table));
}

// A fresh counters child is the response's child in name only: parented, not stored, nobody told; the
// instantiating setter stores the one it makes. Reactors name the record they are bound to.
TEST(StatusRecords, FreshChildrenAndTheNamesReactorsGive) {
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Counting> c = new Counting;
  EXPECT_EQ(c->name(), "");
  c->notifierIs(resp);
  EXPECT_EQ(c->name(), "r");
  Qit::U64 const changes = resp->changeCount();
  auto fresh = resp->newCmdRingPrgm();
  EXPECT_EQ(fresh->parent(), resp);
  EXPECT_EQ(fresh->name(), "");
  EXPECT_EQ(fresh->pendingVfis(), 0u);
  EXPECT_EQ(resp->cmdRingPrgm(), nullptr);
  EXPECT_EQ(resp->changeCount(), changes);
  EXPECT_TRUE(c->heard.empty());
  auto stored = resp->cmdRingPrgmIs();
  EXPECT_NE(stored, fresh);
  EXPECT_EQ(resp->cmdRingPrgm(), stored);
  EXPECT_NE(resp->newCmdRingPrgm(), stored);
  EXPECT_EQ(resp->cmdRingPrgm(), stored);
  EXPECT_EQ(c->heard, std::vector<std::string>{"child"});
  // Asked again: the same child, the change count advanced, nobody notified.
  Qit::U64 const afterMade = resp->changeCount();
  EXPECT_EQ(resp->cmdRingPrgmIs(), stored);
  EXPECT_EQ(resp->changeCount(), afterMade + 1);
  EXPECT_EQ(c->heard, std::vector<std::string>{"child"});

  struct ChildWatcher : StatusCmdRingPrgm::NotifieeConst {};
  struct RequestWatcher : StatusRequest::NotifieeConst {};
  Qit::Ptr<ChildWatcher> cw = new ChildWatcher;
  cw->notifierIs(stored);
  EXPECT_EQ(cw->name(), "");  // the child has no name of its own
  Qit::Ptr<RequestWatcher> rw = new RequestWatcher;
  auto req = KeldaL2::statusRequestFactory("q");
  rw->notifierIs(req);
  EXPECT_EQ(rw->name(), "q");
  rw->notifierIs(nullptr);
  EXPECT_EQ(rw->name(), "");
}

// By type name the value is made only from the empty list; its counts are set afterwards.
TEST(StatusRecords, TheValueIsMadeByTypeNameOnlyFromTheEmptyList) {
  auto made = Qit::QitType::newInstance("KeldaL2::StatusSchanAccel", Qit::GenericIf::List());
  EXPECT_EQ(made->valueAs<StatusSchanAccel>(), StatusSchanAccel());
  for (auto const& items : std::vector<std::vector<Qit::Ptr<Qit::GenericIf>>>{
           {Qit::genericIfValue(Qit::U64(1))},
           {Qit::genericIfValue(Qit::U64(1)), Qit::genericIfValue(Qit::U64(2))}}) {
    try {
      Qit::QitType::newInstance("KeldaL2::StatusSchanAccel", Qit::GenericIf::List(items));
      ADD_FAILURE() << items.size() << " counts taken";
    } catch (Qit::UnknownArgException const& e) {
      EXPECT_EQ(e.message(), "unexpected argument for StatusSchanAccel");
    }
  }
}

TEST(StatusRecords, ValueTextRoundTrips) {
  StatusSchanAccel v;
  v.totalCmdsIs(18446744073709551615ull);
  v.pendingCmdsIs(7);
  std::string const text = Qit::valueToStrep(v);
  EXPECT_EQ(text,
            "Value('KeldaL2::StatusSchanAccel', ** {'totalCmds': 18446744073709551615, 'pendingCmds': 7})");
  EXPECT_EQ(Qit::strepToValue<StatusSchanAccel>(text), v);
  StatusSchanAccel w;
  w.pendingCmdsIs(7);
  w.totalCmdsIs(1);
  EXPECT_EQ(Qit::strepToValue<StatusSchanAccel>(
                "Value('KeldaL2::StatusSchanAccel', ** {'pendingCmds': 7, 'totalCmds': 1})"),
            w);
  EXPECT_EQ(Qit::strepToValue<StatusSchanAccel>("Value('KeldaL2::StatusSchanAccel', ** {})"),
            StatusSchanAccel());
  struct Bad {
    char const* text;
    char const* error;
  };
  Bad const bad[] = {
      {"Value('KeldaL2::StatusSchanAccel', ** {'TotalCmds': 1})",
       "StatusSchanAccel has no such attribute: TotalCmds"},
      {"Value('KeldaL2::StatusSchanAccel', ** {'totalCmds': 1",
       "premature end of value type StatusSchanAccel"},
  };
  for (Bad const& b : bad) {
    try {
      Qit::strepToValue<StatusSchanAccel>(b.text);
      ADD_FAILURE() << b.text;
    } catch (Qit::RangeException const& e) {
      EXPECT_STREQ(e.what(), b.error);
    }
  }
}

// The messages of a log, decoded: "<entity> <attribute> <flag>/<length>/<code>: <payload as U64s>".
std::vector<std::string> messages(std::vector<Qit::U8> const& bytes) {
  std::vector<std::string> out;
  Log::In in(bytes.data(), bytes.size());
  Log::MsgHeader h;
  while (in.nextMessage(&h)) {
    std::string m = std::to_string(h.entityId) + " " + std::to_string(h.attributeId) + " " +
                    std::to_string(h.payloadFlag) + "/" + std::to_string(h.payloadLength) + "/" +
                    std::to_string(h.code);
    if (h.payloadFlag == Log::transactionMarkerFlag) {
      Qit::U32 const type = in.nextU32();
      m += ": marker " + std::to_string(type) + " " + std::to_string(in.nextU32());
    } else if (h.attributeId == Log::orphanAttributeId) {
      std::string const type = in.nextString();
      std::string const name = in.nextString();
      m += ": " + type + " " + name + " " + std::to_string(in.nextU64());
    } else if (h.payloadLength == 4) {
      m += ": " + std::to_string(in.nextU32());
    } else {
      while (true) {
        try {
          Log::In probe = in;
          probe.messageEnd();
          break;
        } catch (Qit::RangeException const&) {
          m += ": " + std::to_string(in.nextU64());
        }
      }
    }
    in.messageEnd();
    out.push_back(m);
  }
  return out;
}

TEST(StatusAttrLog, EachChangeIsOneMessageAndTheChildIsAnnounced) {
  auto resp = KeldaL2::statusResponseFactory("resp");
  resp->idIs(9);
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
  EXPECT_EQ(sa->entityId(), 2u);
  resp->numCmdRingsIs(1);
  StatusSchanAccel a;
  a.totalCmdsIs(10);
  a.pendingCmdsIs(4);
  resp->schanAccelIs(a);
  auto child = resp->cmdRingPrgmIs();
  child->downloadingEvtapsIs(2);
  resp->cmdRingPrgmDel();
  child->pendingVfisIs(1);  // a detached child is no longer on the log
  // Announced, the record goes out whole (no child yet: its deletion), then each change.
  EXPECT_EQ(messages(out->take()), (std::vector<std::string>{
                                       "1 136 1/0/0: KeldaL2::StatusResponse resp 2",
                                       "2 258 0/8/0: 9",
                                       "2 259 1/0/0: 0",
                                       "2 260 0/4/0: 0",
                                       "2 261 0/4/0: 0",
                                       "2 262 1/0/0: 0: 0",
                                       "2 -263 0/0/0",
                                       "2 260 0/4/0: 1",
                                       "2 262 1/0/0: 10: 4",
                                       "2 263 1/0/151: 4",
                                       "4 271 0/8/0: 2",
                                       "2 -263 0/0/0",
                                   }));
}

// The log hears a change before the record's other reactors, whenever it was attached; attaching again
// returns the adapter the record has on that log.
TEST(StatusAttrLog, TheLogHearsFirstAndARecordHasOneAdapterPerLog) {
  struct Follower : StatusResponse::Notifiee {
    void onNumCmdRings() override { notifier()->numCopsAttachedIs(notifier()->numCmdRings()); }
  };
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Follower> f = new Follower;
  f->notifierIs(resp);  // attached before the adapter
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
  EXPECT_EQ(StatusResponse::QitNboAttrLogSa::attach(resp, out), sa);
  out->take();
  resp->numCmdRingsIs(3);
  EXPECT_EQ(messages(out->take()), (std::vector<std::string>{"2 260 0/4/0: 3", "2 261 0/4/0: 3"}));
  EXPECT_EQ(out->adapterFor(resp.ptr()), sa.ptr());
  sa = nullptr;  // the adapter goes with its last reference, and the log forgets it
  EXPECT_EQ(out->adapterFor(resp.ptr()), nullptr);
  resp->numCmdRingsIs(4);
  EXPECT_TRUE(out->bytes().empty());
}

// Attaching again to the adapter a record has on a log takes only the notification bits of the new flags;
// the adapter's state bits stay as they were.
TEST(StatusAttrLog, AttachingAgainTakesOnlyTheNotificationBits) {
  auto req = KeldaL2::statusRequestFactory("q");
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Log::Out> out = new Log::Out;
  std::vector<std::pair<Qit::Ptr<Log::RecordAdapter>, std::function<Qit::Ptr<Log::RecordAdapter>(Qit::U32)>>>
      adapters = {
          {StatusRequest::QitNboAttrLogSa::attach(req, out),
           [&](Qit::U32 f) { return StatusRequest::QitNboAttrLogSa::attach(req, out, f); }},
          {StatusResponse::QitNboAttrLogSa::attach(resp, out),
           [&](Qit::U32 f) { return StatusResponse::QitNboAttrLogSa::attach(resp, out, f); }},
      };
  for (auto const& [sa, again] : adapters) {
    sa->flagsIs(Log::Flag::standard | Log::Flag::muteChild);  // a state bit
    EXPECT_EQ(again(Log::Flag::standard | Log::Flag::readOnly | Log::Flag::echo), sa);
    EXPECT_EQ(sa->flags(), Log::Flag::standard | Log::Flag::readOnly | Log::Flag::muteChild);
    EXPECT_EQ(again(Log::Flag::live), sa);
    EXPECT_EQ(sa->flags(), Log::Flag::live | Log::Flag::muteChild);
  }
}

TEST(StatusAttrLog, AFullLogKeepsDirtyBitsAndTheFlushWritesThemInIdOrder) {
  struct Case {
    std::function<Qit::Ptr<Log::RecordAdapter>(Qit::Ptr<Log::Out> const&)> attach;
    std::function<void()> changeAll;
    Qit::U32 mask;
    std::size_t followers;  // the child's counters, after its announcement
  };
  auto req = KeldaL2::statusRequestFactory("q");
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<StatusCmdRingPrgm> child;
  Case const cases[] = {
      {[&](auto const& o) { return StatusRequest::QitNboAttrLogSa::attach(req, o); }, [&] { req->idIs(1); },
       0x2, 0},
      {[&](auto const& o) { return StatusResponse::QitNboAttrLogSa::attach(resp, o); },
       [&] {
         resp->idIs(1);
         resp->updatedTimeIs(2.5);
         resp->numCmdRingsIs(1);
         resp->numCopsAttachedIs(2);
         StatusSchanAccel a;
         a.totalCmdsIs(1);
         resp->schanAccelIs(a);
         child = resp->cmdRingPrgmIs();
       },
       0x7E, 14},
  };
  for (Case const& c : cases) {
    Qit::Ptr<Log::Out> out = new Log::Out;
    auto sa = c.attach(out);
    out->capacityIs(1);  // no room
    c.changeAll();
    EXPECT_EQ(sa->dirtyWord(), c.mask);
    out->take();
    EXPECT_EQ(sa->flush(), 258);  // still no room: the flush resumes at the first id
    out->capacityIs(0);
    EXPECT_EQ(sa->flush(), 0);
    EXPECT_EQ(sa->dirtyWord(), 0u);
    auto const m = messages(out->take());
    EXPECT_EQ(m.size(), static_cast<std::size_t>(__builtin_popcount(c.mask)) + c.followers);
  }
  // The child's counters: every bit of its mask.
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
  auto childSa = sa->childAdapter();
  ASSERT_TRUE(childSa);
  out->capacityIs(1);
#define KELDAL2_TEST_SET_(kind, name, Name, ...) child->name##Is(5);
  KELDAL2_STATUS_CMD_RING_PRGM_ATTRS(KELDAL2_TEST_SET_)
  EXPECT_EQ(childSa->dirtyWord(), 0x7FFEu);
}

// A flow-out made from a start id sends the record again from that attribute on: the response's child is
// announced again under the id it has, and its counters follow. A value changed while it waits goes out
// once, with its latest value.
TEST(StatusAttrLog, AFlowOutFromAStartIdSendsTheRecordAgain) {
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
  resp->numCmdRingsIs(1);
  auto child = resp->cmdRingPrgmIs();
  child->pendingVfisIs(7);
  out->take();

  Log::FlowOut const& f = sa->flowOutIs(260);
  EXPECT_EQ(f.dirtyWord(), 0x78u);  // numCmdRings, numCopsAttached, schanAccel, cmdRingPrgm
  EXPECT_TRUE(f.hasDirtyAttributes());
  EXPECT_EQ(sa->flush(), 0);
  EXPECT_EQ(sa->flowOut(), nullptr);
  auto const m = messages(out->take());
  ASSERT_EQ(m.size(), 4u + 14u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 6),
            (std::vector<std::string>{"2 260 0/4/0: 1", "2 261 0/4/0: 0", "2 262 1/0/0: 0: 0",
                                      "2 263 1/0/151: 4", "4 258 0/8/0: 7", "4 259 0/8/0: 0"}));
  EXPECT_EQ(m.back(), "4 271 0/8/0: 0");

  // The child's flush from 265 begins at downloadingVfis; from past its last id it does nothing.
  auto childSa = sa->childAdapter();
  childSa->flowOutIs(258);
  EXPECT_EQ(childSa->flush(300), 0);
  EXPECT_TRUE(out->bytes().empty());
  EXPECT_EQ(childSa->flush(265), 0);
  EXPECT_EQ(messages(out->take()).size(), 7u);
  EXPECT_EQ(childSa->dirtyWord(), 0xFEu);  // 258 to 264 still waiting

  // Three changes while the log is full: one message, the last value.
  out->capacityIs(1);
  child->downloadingSvpsIs(1);
  child->downloadingSvpsIs(2);
  child->downloadingSvpsIs(3);
  EXPECT_EQ(childSa->flowOut()->attrId(), StatusCmdRingPrgm::AttrId::downloadingSvps);
  out->capacityIs(0);
  EXPECT_EQ(childSa->flush(265), 0);
  EXPECT_EQ(messages(out->take()), (std::vector<std::string>{"4 267 0/8/0: 3"}));
}

// The client's side: a connection whose input is the agent's output, and whose output goes back.
TEST(StatusAttrLog, RecordsMadeFromTheLogTakeValuesWithoutEchoingThem) {
  auto resp = KeldaL2::statusResponseFactory("resp");
  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, agentOut);
  resp->updatedTimeIs(12.5);
  auto child = resp->cmdRingPrgmIs();
  child->pendingSvpsIs(3);

  Qit::Ptr<Log::Out> clientOut = new Log::Out;
  Log::Demuxer client(clientOut);
  auto const bytes = agentOut->take();
  client.read(bytes.data(), bytes.size());
  auto remote = client.adapter(sa->entityId());
  ASSERT_TRUE(remote);
  auto* copy = static_cast<StatusResponse::QitNboAttrLogSa*>(remote.ptr())->record();
  EXPECT_EQ(copy->name(), "resp");
  EXPECT_EQ(copy->updatedTime(), 12.5);
  ASSERT_TRUE(copy->cmdRingPrgm());
  EXPECT_EQ(copy->cmdRingPrgm()->pendingSvps(), 3u);
  EXPECT_TRUE(clientOut->bytes().empty());  // nothing applied is written back
  EXPECT_FALSE(remote->echo());
  // A change made on the client's copy goes back under the same entity id.
  copy->numCopsAttachedIs(4);
  EXPECT_EQ(messages(clientOut->take()), (std::vector<std::string>{"2 261 0/4/0: 4"}));
  // The child's deletion reaches the copy.
  resp->cmdRingPrgmDel();
  auto const del = agentOut->take();
  client.read(del.data(), del.size());
  EXPECT_EQ(copy->cmdRingPrgm(), nullptr);
  EXPECT_TRUE(clientOut->bytes().empty());
  EXPECT_EQ(client.adapters(), 1u);
}

TEST(StatusAttrLog, ABadMessageIsRefusedAfterTheGoodOnesBeforeIt) {
  auto req = KeldaL2::statusRequestFactory("q");
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusRequest::QitNboAttrLogSa::attach(req, out);
  req->idIs(7);
  auto good = out->take();
  struct Case {
    char const* what;
    std::function<void(std::vector<Qit::U8>&)> spoil;
  };
  Case const cases[] = {
      {"frame cut short", [](auto& b) { b.erase(b.end() - 3, b.end()); }},
      {"frame longer than the bytes",
       [](auto& b) {
         b.insert(b.end(), {0, 0, 1, 0, 0});
       }},
      {"payload length beyond the message", [](auto& b) { b[b.size() - 16] = 9; }},
      {"string length beyond the message", [](auto& b) { b[4 + 22 + 1] = 0x7f; }},
      {"trailing garbage",
       [](auto& b) {
         b.insert(b.end(), {0, 0});
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.spoil(bytes);
    Qit::Ptr<Log::Out> back = new Log::Out;
    Log::Demuxer d(back);
    EXPECT_THROW(d.read(bytes.data(), bytes.size()), Qit::RangeException);
    if (auto a = d.adapter(sa->entityId())) {
      EXPECT_FALSE(a->echo());
      auto* copy = static_cast<StatusRequest::QitNboAttrLogSa*>(a.ptr())->record();
      copy->idIs(99);  // the echo flag is clear: the change goes out
      EXPECT_EQ(messages(back->take()), (std::vector<std::string>{"2 258 0/8/0: 99"}));
    }
  }
}

// A peer's message to entity `entity` (attribute `attr`), its payload written by `fill`.
void peerMessage(Log::Out& o, Log::EntityId entity, Qit::I32 attr, std::function<void(Log::Out&)> const& fill,
                 Qit::U8 flag = 1, Qit::U32 length = 0) {
  o.nextHeaderIs({entity, attr, flag, length, 0, 0});
  fill(o);
  o.messageEnd();
}

// The attribute block: L1, L2, the ids, then (filled by `tail`) what follows the block.
std::function<void(Log::Out&)> block(Qit::U16 l2, std::vector<Qit::I32> ids,
                                     std::function<void(Log::Out&)> tail = {}, int l1Delta = 0) {
  return [=](Log::Out& o) {
    o.u16(static_cast<Qit::U16>(4 + 4 * ids.size() + l1Delta));
    o.u16(l2);
    for (Qit::I32 id : ids) o.i32(id);
    if (tail) tail(o);
  };
}

// A record attached on the agent's log, and the client's copy of it, made from the orphan message.
template <class T>
struct Connected {
  explicit Connected(Qit::Ptr<T> const& r) : record(r), sa(T::QitNboAttrLogSa::attach(r, agentOut)) {
    read(agentOut->take());
    copy = static_cast<typename T::QitNboAttrLogSa*>(client.adapter(sa->entityId()).ptr())->record();
  }
  void read(std::vector<Qit::U8> const& b) { client.read(b.data(), b.size()); }
  Qit::Ptr<T> record;
  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  Qit::Ptr<typename T::QitNboAttrLogSa> sa;
  Qit::Ptr<Log::Out> clientOut = new Log::Out;
  Log::Demuxer client{clientOut};
  T* copy = nullptr;
};

// The response's input: the child named by an attribute block (at its offset), deleted by one, a block
// without the child, the sync mode, and ids the response does not handle, which are passed over.
TEST(StatusAttrLog, TheResponseReadsAttributeBlocksSyncModesAndPassesOverOtherIds) {
  Connected<StatusResponse> c(KeldaL2::statusResponseFactory("resp"));
  StatusResponse* const copy = c.copy;
  Qit::Ptr<Log::Out> peer = new Log::Out;
  // 144 naming 259 then 263: the U32 after the block is passed over; the child's id stands at L2 = 16.
  peerMessage(*peer, 2, 144, block(16, {259, 263}, [](Log::Out& o) {
    o.u32(0xdead);
    o.u64(40);
  }));
  peerMessage(
      *peer, 40, StatusCmdRingPrgm::AttrId::pendingIvtaps, [](Log::Out& o) { o.u64(6); }, 0, 8);
  peerMessage(*peer, 2, 144, block(0, {259}, [](Log::Out& o) { o.u32(1); }));  // no child named: passed over
  peerMessage(*peer, 2, 135, [](Log::Out& o) { o.u32(2); });
  peerMessage(*peer, 2, 300, [](Log::Out& o) { o.u64(1); });  // not the response's: passed over
  peerMessage(
      *peer, 40, 272, [](Log::Out& o) { o.u64(1); }, 0, 8);
  c.read(peer->take());
  ASSERT_TRUE(copy->cmdRingPrgm());
  EXPECT_EQ(copy->cmdRingPrgm()->pendingIvtaps(), 6u);
  EXPECT_EQ(c.client.adapter(2)->syncMode(), 0u);  // an even id: no adapter takes the peer's sync mode
  EXPECT_EQ(copy->updatedTime(), 0.0);
  // -144 naming -263 deletes the child; no U32 follows the block.
  peerMessage(*peer, 2, -144, block(0, {258, -263}));
  c.read(peer->take());
  EXPECT_EQ(copy->cmdRingPrgm(), nullptr);
  EXPECT_EQ(c.client.adapter(40), nullptr);
  EXPECT_TRUE(c.clientOut->bytes().empty());
}

// Offsets and lengths in a block are the peer's: each one is checked before use. The messages before the
// bad one stay applied, and the echo flag is clear afterwards.
TEST(StatusAttrLog, ABadAttributeBlockIsRefusedAfterTheMessagesBeforeIt) {
  auto const u32u64 = [](Log::Out& o) {
    o.u32(0);
    o.u64(40);
  };
  struct Case {
    char const* what;
    std::function<void(Log::Out&)> fill;
  };
  Case const cases[] = {
      {"L1 past the message", block(0, {263}, u32u64, 40)},
      {"L1 shorter than its own two offsets", block(0, {}, u32u64, -2)},
      {"an id across the block's end", block(0, {263}, u32u64, -2)},
      {"L2 past the message", block(200, {263}, u32u64)},
      {"L2 leaving no room for the entity id", block(16, {263}, u32u64)},
      {"no room for the U32 after the block", block(0, {263})},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto resp = KeldaL2::statusResponseFactory("resp");
    Qit::Ptr<Log::Out> out = new Log::Out;
    auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
    Qit::Ptr<Log::Out> back = new Log::Out;
    Log::Demuxer d(back);
    peerMessage(
        *out, 2, StatusResponse::AttrId::numCmdRings, [](Log::Out& o) { o.u32(5); }, 0, 4);
    peerMessage(*out, 2, 144, c.fill);
    auto const bytes = out->take();
    EXPECT_THROW(d.read(bytes.data(), bytes.size()), Qit::RangeException);
    auto a = d.adapter(2);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->echo());
    auto* copy = static_cast<StatusResponse::QitNboAttrLogSa*>(a.ptr())->record();
    EXPECT_EQ(copy->numCmdRings(), 5u);
    EXPECT_EQ(copy->cmdRingPrgm(), nullptr);
    EXPECT_EQ(d.adapters(), 1u);
  }
}

// A second message applied to an adapter while it applies one is refused; the first stays applied.
TEST(StatusAttrLog, ASecondApplicationWhileOneRunsIsRefused) {
  Connected<StatusRequest> c(KeldaL2::statusRequestFactory("q"));
  Qit::Ptr<Log::Out> peer = new Log::Out;
  peerMessage(
      *peer, 2, StatusRequest::AttrId::id, [](Log::Out& o) { o.u64(8); }, 0, 8);
  auto const again = peer->take();
  struct Reentrant : StatusRequest::NotifieeConst {
    Connected<StatusRequest>* c;
    std::vector<Qit::U8> const* bytes;
    std::vector<Qit::AttributeId> failed;
    void onId() override { c->read(*bytes); }
    void onNotificationException(Qit::AttributeId id) override { failed.push_back(id); }
  };
  Qit::Ptr<Reentrant> r = new Reentrant;
  r->c = &c;
  r->bytes = &again;
  r->notifierIs(c.copy);
  peerMessage(
      *peer, 2, StatusRequest::AttrId::id, [](Log::Out& o) { o.u64(7); }, 0, 8);
  c.read(peer->take());
  EXPECT_EQ(c.copy->id(), 7u);
  EXPECT_EQ(r->failed, (std::vector<Qit::AttributeId>{258}));
  EXPECT_FALSE(c.client.adapter(2)->echo());
  EXPECT_TRUE(c.clientOut->bytes().empty());
}

// The adapter's flag word decides what a change writes: nothing while not live or muted, a dirty bit while
// held or (arbitrated by the framework) while the log has no room, a refusal on a read-only adapter.
TEST(StatusAttrLog, TheFlagWordDecidesWhatAChangeWrites) {
  namespace F = Log::Flag;
  struct Case {
    char const* what;
    Qit::U32 flags;
    bool room;
    std::vector<std::string> written;
    Qit::U32 dirty;
  };
  Case const cases[] = {
      {"live, buffer-driven", F::standard, true, {"2 258 0/8/0: 5"}, 0},
      {"not live", F::bufferDriven, true, {}, 0},
      {"muted", F::standard | F::mute, true, {}, 0},
      {"muted by the parent", F::standard | F::muteChild, true, {}, 0},
      {"held", F::standard | F::hold, true, {}, 0x2},
      {"buffer-driven, no room", F::standard, false, {}, 0x2},
      {"arbitrated, room", F::live, true, {"2 258 0/8/0: 5"}, 0},
      {"arbitrated, no room", F::live, false, {}, 0x2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto req = KeldaL2::statusRequestFactory("q");
    Qit::Ptr<Log::Out> out = new Log::Out;
    auto sa = StatusRequest::QitNboAttrLogSa::attach(req, out, c.flags);
    out->take();
    if (!c.room) out->capacityIs(1);
    req->idIs(5);
    EXPECT_EQ(messages(out->take()), c.written);
    EXPECT_EQ(sa->dirtyWord(), c.dirty);
    if (c.dirty != 0) {
      EXPECT_EQ(sa->flowOut()->attrId(), StatusRequest::AttrId::id);
    }
    EXPECT_EQ(sa->flowOut() != nullptr, c.dirty != 0 || (c.flags & F::bufferDriven) == 0);
    // What waits goes out with the next flush once the log has room, hold or not.
    out->capacityIs(0);
    sa->flush();
    EXPECT_EQ(messages(out->take()).size(), c.dirty != 0 ? 1u : 0u);
  }
  auto req = KeldaL2::statusRequestFactory("q");
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusRequest::QitNboAttrLogSa::attach(req, out);
  out->take();
  sa->flagsIs(F::standard | F::readOnly);
  req->idIs(5);  // refused: the record's notification reports it to the adapter's reactor
  EXPECT_THROW(sa->changed(StatusRequest::AttrId::id), Qit::ConstException);
  EXPECT_TRUE(out->bytes().empty());
  EXPECT_EQ(sa->dirtyWord(), 0u);
  EXPECT_EQ(req->id(), 5u);
}

// On a connection the agent's adapters are registered with the demultiplexer of its other direction: the
// peer's messages reach them (the sync mode of an even id changes nothing); in sync mode 2 a new child's
// counters follow its announcement; a quiet child adapter is not announced again; a detached adapter hears
// the peer no more.
TEST(StatusAttrLog, OnAConnectionThePeerReachesTheAdaptersUntilTheyAreDetached) {
  auto resp = KeldaL2::statusResponseFactory("resp");
  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  Log::Demuxer agentIn(agentOut);
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, agentOut);
  EXPECT_EQ(agentIn.adapter(sa->entityId()), sa);
  Qit::Ptr<Log::Out> peer = new Log::Out;
  peerMessage(
      *peer, 2, StatusResponse::AttrId::numCmdRings, [](Log::Out& o) { o.u32(4); }, 0, 4);
  peerMessage(*peer, 2, Log::syncModeAttributeId, [](Log::Out& o) { o.u32(2); });
  auto b = peer->take();
  agentOut->take();
  agentIn.read(b.data(), b.size());
  EXPECT_EQ(resp->numCmdRings(), 4u);
  EXPECT_EQ(sa->syncMode(), 0u);  // an even id: the peer's sync mode changes no adapter
  EXPECT_TRUE(agentOut->bytes().empty());

  sa->syncModeIs(2);
  auto child = resp->cmdRingPrgmIs();
  auto m = messages(agentOut->take());
  ASSERT_EQ(m.size(), 1u + 14u);
  EXPECT_EQ(m[0], "2 263 1/0/151: 4");
  EXPECT_EQ(m[1], "4 258 0/8/0: 0");
  EXPECT_EQ(agentIn.adapter(4), sa->childAdapter());
  // The record sent again: the quiet child is not announced again, otherwise it is, with its counters.
  sa->flagsIs(Log::Flag::standard | Log::Flag::quietChild);
  sa->flowOutIs(StatusResponse::AttrId::cmdRingPrgm);
  sa->flush();
  EXPECT_TRUE(agentOut->bytes().empty());
  sa->flagsIs(Log::Flag::standard);
  sa->flowOutIs(StatusResponse::AttrId::cmdRingPrgm);
  sa->flush();
  EXPECT_EQ(messages(agentOut->take()).size(), 1u + 14u);

  // A new entity id passes over the ids the demultiplexer holds; a peer may not announce one in use.
  peerMessage(*peer, Log::orphanEntityId, Log::orphanAttributeId, [](Log::Out& o) {
    o.string("KeldaL2::StatusRequest");
    o.string("theirs");
    o.u64(6);
  });
  b = peer->take();
  agentIn.read(b.data(), b.size());
  auto req = KeldaL2::statusRequestFactory("mine");
  EXPECT_EQ(StatusRequest::QitNboAttrLogSa::attach(req, agentOut)->entityId(), 8u);
  peerMessage(*peer, Log::orphanEntityId, Log::orphanAttributeId, [](Log::Out& o) {
    o.string("KeldaL2::StatusRequest");
    o.string("again");
    o.u64(8);
  });
  b = peer->take();
  EXPECT_THROW(agentIn.read(b.data(), b.size()), Qit::RangeException);

  // Detached (the child's adapter with the response's), the record no longer hears the peer.
  EXPECT_EQ(StatusResponse::QitNboAttrLogSa::detach(resp, agentOut), sa);
  EXPECT_EQ(agentIn.adapter(2), nullptr);
  EXPECT_EQ(agentIn.adapter(4), nullptr);
  peerMessage(
      *peer, 2, StatusResponse::AttrId::numCmdRings, [](Log::Out& o) { o.u32(9); }, 0, 4);
  b = peer->take();
  agentIn.read(b.data(), b.size());
  EXPECT_EQ(resp->numCmdRings(), 4u);
  // Nothing to detach: no adapter of the record on the log, or no demultiplexer on it.
  EXPECT_EQ(StatusResponse::QitNboAttrLogSa::detach(KeldaL2::statusResponseFactory("x"), agentOut), nullptr);
  Qit::Ptr<Log::Out> alone = new Log::Out;
  auto other = StatusResponse::QitNboAttrLogSa::attach(resp, alone);
  EXPECT_EQ(StatusResponse::QitNboAttrLogSa::detach(resp, alone), nullptr);
}

// Read through a given input log, a message changes no record: the attribute's change handler runs
// instead, so the record's own value goes back (the child's announcement for the child attribute).
TEST(StatusAttrLog, AMessageReadThroughAGivenInputRunsTheChangeHandlerInstead) {
  auto resp = KeldaL2::statusResponseFactory("resp");
  resp->idIs(3);
  auto child = resp->cmdRingPrgmIs();
  child->pendingSvpsIs(2);
  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  Log::Demuxer agentIn(agentOut);
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, agentOut);
  agentOut->take();
  Qit::Ptr<Log::Out> peer = new Log::Out;
  peerMessage(
      *peer, 2, StatusResponse::AttrId::id, [](Log::Out& o) { o.u64(9); }, 0, 8);
  peerMessage(
      *peer, 2, -StatusResponse::AttrId::cmdRingPrgm, [](Log::Out&) {}, 0, 0);
  peerMessage(
      *peer, 4, StatusCmdRingPrgm::AttrId::pendingSvps, [](Log::Out& o) { o.u64(7); }, 0, 8);
  peerMessage(*peer, Log::orphanEntityId, Log::orphanAttributeId, [](Log::Out& o) {
    o.string("KeldaL2::StatusRequest");
    o.string("q");
    o.u64(9);
  });
  auto const b = peer->take();
  agentIn.readThrough(b.data(), b.size());
  EXPECT_EQ(resp->id(), 3u);
  EXPECT_EQ(resp->cmdRingPrgm(), child);
  EXPECT_EQ(child->pendingSvps(), 2u);
  EXPECT_EQ(agentIn.adapters(), 2u);  // no record made from the orphan message
  EXPECT_EQ(messages(agentOut->take()),
            (std::vector<std::string>{"2 258 0/8/0: 3", "2 263 1/0/151: 4", "4 260 0/8/0: 2"}));
}

// A peer's transaction marker for attribute `attr` of entity `entity`.
void marker(Log::Out& o, Log::EntityId entity, Qit::I32 attr, Qit::U32 type, Qit::U32 count = 0) {
  o.nextHeaderIs({entity, attr, Log::transactionMarkerFlag, 8, 0, 0});
  o.u32(type);
  o.u32(count);
  o.messageEnd();
}

// The peer's transaction markers: a begin makes the attribute's changes the peer's (not written back)
// until an end or abort of that attribute; a begin on the child attribute mutes the child's adapter until
// the peer announces the child again.
TEST(StatusAttrLog, TransactionMarkersOpenAndCloseThePeersFlow) {
  constexpr Qit::I32 child = StatusResponse::AttrId::cmdRingPrgm;
  struct Case {
    char const* what;
    std::function<void(Log::Out&)> peer;
    Qit::I32 changed;  // 260, 261, or the child attribute: a counter of the child
    bool written;
  };
  auto const markers = [](std::vector<std::pair<Qit::I32, Qit::U32>> ms) {
    return [=](Log::Out& o) {
      for (auto const& [attr, type] : ms) marker(o, 2, attr, type);
    };
  };
  Case const cases[] = {
      {"no transaction", markers({}), 260, true},
      {"begun", markers({{260, 0}}), 260, false},
      {"begun, another attribute changed", markers({{260, 0}}), 261, true},
      {"begun and ended", markers({{260, 0}, {260, 2}}), 260, true},
      {"begun and aborted", markers({{260, 0}, {260, 1}}), 260, true},
      {"begun, another attribute ended", markers({{260, 0}, {261, 2}}), 260, false},
      {"a second begin while one is open", markers({{260, 0}, {261, 0}}), 261, true},
      {"begun on the child attribute", markers({{child, 0}}), child, false},
      {"begun on the child attribute, the child announced again",
       [&](Log::Out& o) {
         marker(o, 2, child, 0);
         peerMessage(o, 2, child, [](Log::Out& p) { p.u64(4); });
       },
       child, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto resp = KeldaL2::statusResponseFactory("resp");
    resp->cmdRingPrgmIs();
    Connected<StatusResponse> conn(resp);
    Qit::Ptr<Log::Out> peer = new Log::Out;
    c.peer(*peer);
    conn.read(peer->take());
    EXPECT_TRUE(conn.clientOut->bytes().empty());
    if (c.changed == child)
      conn.copy->cmdRingPrgm()->pendingVfisIs(5);
    else if (c.changed == 260)
      conn.copy->numCmdRingsIs(5);
    else
      conn.copy->numCopsAttachedIs(5);
    EXPECT_EQ(messages(conn.clientOut->take()).size(), c.written ? 1u : 0u);
  }
  // A marker of an unknown type, or of another length, is refused after the messages before it.
  for (auto const& spoil : std::vector<std::function<void(Log::Out&)>>{
           [](Log::Out& o) { marker(o, 2, 260, 3); },
           [](Log::Out& o) {
             o.nextHeaderIs({2, 260, Log::transactionMarkerFlag, 4, 0, 0});
             o.u32(0);
             o.messageEnd();
           }}) {
    Connected<StatusResponse> conn(KeldaL2::statusResponseFactory("resp"));
    Qit::Ptr<Log::Out> peer = new Log::Out;
    peerMessage(
        *peer, 2, StatusResponse::AttrId::numCmdRings, [](Log::Out& o) { o.u32(7); }, 0, 4);
    spoil(*peer);
    EXPECT_THROW(conn.read(peer->take()), Qit::RangeException);
    EXPECT_EQ(conn.copy->numCmdRings(), 7u);
    EXPECT_EQ(conn.client.flowIn(2), nullptr);
  }
  // Read through a given input, a marker is passed over.
  Connected<StatusResponse> conn(KeldaL2::statusResponseFactory("resp"));
  Qit::Ptr<Log::Out> peer = new Log::Out;
  marker(*peer, 2, 260, 0);
  auto const b = peer->take();
  conn.client.readThrough(b.data(), b.size());
  EXPECT_EQ(conn.client.flowIn(2), nullptr);
}

// The aborts a flow-out holds go out as abort markers at the next flush, before the waiting attributes.
TEST(StatusAttrLog, TheFlushSendsPendingAbortsFirst) {
  auto req = KeldaL2::statusRequestFactory("q");
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusRequest::QitNboAttrLogSa::attach(req, out, Log::Flag::standard | Log::Flag::hold);
  out->take();
  req->idIs(3);
  sa->flowOut()->pendingAbortIs(StatusRequest::AttrId::id);
  sa->flowOut()->pendingAbortIs(300);
  EXPECT_EQ(sa->flush(), 0);
  EXPECT_EQ(messages(out->take()), (std::vector<std::string>{"2 258 2/8/0: marker 1 0",
                                                             "2 300 2/8/0: marker 1 0", "2 258 0/8/0: 3"}));
}

// A read-only proxy takes the peer's sync mode but no write of an attribute: the error names the record
// and the peer, and the record is unchanged. Sync mode 1 marks the record's entry in its directory.
TEST(StatusAttrLog, AReadOnlyProxyRefusesThePeersWritesAndSyncModeOneMarksTheDirectory) {
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("status");
  Qit::Ptr<StatusResponse> resp =
      static_cast<StatusResponse*>(dir->entityIs("resp", "KeldaL2::StatusResponse").ptr());
  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  agentOut->peerNameIs("client-1");
  Log::Demuxer agentIn(agentOut);
  auto sa =
      StatusResponse::QitNboAttrLogSa::attach(resp, agentOut, Log::Flag::standard | Log::Flag::readOnlyProxy);
  agentOut->take();
  Qit::Ptr<Log::Out> peer = new Log::Out;
  peerMessage(*peer, 2, Log::syncModeAttributeId, [](Log::Out& o) { o.u32(1); });
  peerMessage(
      *peer, 2, StatusResponse::AttrId::numCmdRings, [](Log::Out& o) { o.u32(4); }, 0, 4);
  auto const b = peer->take();
  try {
    agentIn.read(b.data(), b.size());
    ADD_FAILURE() << "the write was taken";
  } catch (Qit::InternalException const& e) {
    EXPECT_STREQ(e.what(), "write-update from readonly proxy: /status/resp peerName: client-1");
  }
  EXPECT_EQ(resp->numCmdRings(), 0u);
  EXPECT_FALSE(sa->echo());
  EXPECT_EQ(dir->entrySyncState("resp"), 3);
  EXPECT_TRUE(agentOut->bytes().empty());
}

// On message channels a record's adapters share one odd (unified) id: the peer's sync mode for it reaches
// every one of them across the process, each channel entry the message came through goes to mode 3, and
// in sync mode 2 the reading adapter's child is muted until the peer announces it again (entry mode 1).
TEST(StatusAttrLog, OnMessageChannelsTheSyncModeReachesEveryAdapterOfTheUnifiedId) {
  auto resp = KeldaL2::statusResponseFactory("resp");
  auto child = resp->cmdRingPrgmIs();
  Qit::Ptr<Log::Out> m1 = new Log::Out, m2 = new Log::Out, plain = new Log::Out;
  m1->isMsgChannelIs(true);
  m2->isMsgChannelIs(true);
  Log::Demuxer d1(m1), d2(m2), dp(plain);
  Qit::Ptr<Qit::MsgChannel::Entry> e1 = new Qit::MsgChannel::Entry, e2 = new Qit::MsgChannel::Entry,
                                   ep = new Qit::MsgChannel::Entry;
  auto s1 = StatusResponse::QitNboAttrLogSa::attach(resp, m1, Log::Flag::standard, e1);
  auto s2 = StatusResponse::QitNboAttrLogSa::attach(resp, m2, Log::Flag::standard, e2);
  auto sp = StatusResponse::QitNboAttrLogSa::attach(resp, plain, Log::Flag::standard, ep);
  EXPECT_EQ(s1->entityId() % 2, 1u);
  EXPECT_EQ(s2->entityId(), s1->entityId());
  EXPECT_EQ(s2->childAdapter()->entityId(), s1->childAdapter()->entityId());
  EXPECT_EQ(sp->entityId() % 2, 0u);
  EXPECT_TRUE(s1->hasUnifiedEntityId());
  EXPECT_FALSE(sp->hasUnifiedEntityId());
  // Lookups: by log, with no log the first unified adapter, on the channel of another entry none.
  EXPECT_EQ(Log::RecordAdapter::lookup(resp.ptr(), m2.ptr()), s2.ptr());
  EXPECT_EQ(Log::RecordAdapter::lookup(resp.ptr(), nullptr), s1.ptr());
  EXPECT_EQ(StatusResponse::QitNboAttrLogSa::forMsgChannel(resp, s1.ptr()), nullptr);
  for (auto* o : {m1.ptr(), m2.ptr(), plain.ptr()}) o->take();

  Log::EntityId const id = s1->entityId();
  Qit::Ptr<Log::Out> peer = new Log::Out;
  peerMessage(*peer, id, Log::syncModeAttributeId, [](Log::Out& o) { o.u32(2); });
  auto b = peer->take();
  d1.read(b.data(), b.size());
  EXPECT_EQ(s1->syncMode(), 2u);
  EXPECT_EQ(s2->syncMode(), 2u);
  EXPECT_EQ(sp->syncMode(), 0u);
  EXPECT_EQ(e1->mode(), 3u);
  EXPECT_EQ(e2->mode(), 0u);
  EXPECT_EQ(d1.flowIn(id), nullptr);  // a received value was being stored: no flow opened
  // The reading adapter's child is muted; the other channel's is not.
  child->pendingSvpsIs(1);
  EXPECT_TRUE(m1->bytes().empty());
  EXPECT_EQ(messages(m2->take()).size(), 1u);
  peerMessage(*peer, id, StatusResponse::AttrId::cmdRingPrgm,
              [&](Log::Out& o) { o.u64(s1->childAdapter()->entityId()); });
  b = peer->take();
  d1.read(b.data(), b.size());
  EXPECT_EQ(e1->mode(), 1u);
  child->pendingSvpsIs(2);
  EXPECT_EQ(messages(m1->take()).size(), 1u);
  // On an even id the sync mode changes no adapter, but the entry still goes to mode 3.
  peerMessage(*peer, sp->entityId(), Log::syncModeAttributeId, [](Log::Out& o) { o.u32(2); });
  b = peer->take();
  dp.read(b.data(), b.size());
  EXPECT_EQ(sp->syncMode(), 0u);
  EXPECT_EQ(ep->mode(), 3u);
  // Two channel adapters of one entry are found from each other.
  auto req = KeldaL2::statusRequestFactory("q");
  auto r1 = StatusRequest::QitNboAttrLogSa::attach(req, m1, Log::Flag::standard, e1);
  auto r2 = StatusRequest::QitNboAttrLogSa::attach(req, m2, Log::Flag::standard, e1);
  EXPECT_EQ(StatusRequest::QitNboAttrLogSa::forMsgChannel(req, r1.ptr()), r2);
  EXPECT_EQ(StatusRequest::QitNboAttrLogSa::forMsgChannel(req, r2.ptr()), r1);
  // Where a channel's peer holds the record's unified id for an entity of its own, the record takes an id
  // of that log's own there, and the peer's entity stays.
  Qit::Ptr<Log::Out> m3 = new Log::Out;
  m3->isMsgChannelIs(true);
  Log::Demuxer d3(m3);
  peerMessage(*peer, Log::orphanEntityId, Log::orphanAttributeId, [&](Log::Out& o) {
    o.string("KeldaL2::StatusRequest");
    o.string("theirs");
    o.u64(r1->entityId());
  });
  b = peer->take();
  d3.read(b.data(), b.size());
  auto const theirs = d3.adapter(r1->entityId());
  ASSERT_TRUE(theirs);
  auto r3 = StatusRequest::QitNboAttrLogSa::attach(req, m3);
  EXPECT_EQ(r3->entityId() % 2, 0u);
  EXPECT_EQ(d3.adapter(r1->entityId()), theirs);
  EXPECT_EQ(d3.adapter(r3->entityId()), r3);
}

// The framework streams the response's child attribute through the type record: the child's adapter takes
// the response adapter's notification bits (less 0x400), its log and its message-channel entry. Streamed
// again, the child keeps that adapter (its bits outside the notification mask stay) and is announced
// again. Another attribute goes to the framework's base, which attaches nothing, as does a log the
// response has no adapter on.
TEST(StatusAttrLog, TheTypeRecordStreamsTheChildOnItsOwnAdapter) {
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Log::Out> out = new Log::Out;
  Log::Demuxer in(out);
  Qit::Ptr<Qit::MsgChannel::Entry> entry = new Qit::MsgChannel::Entry;
  Qit::U32 const kept = Log::Flag::standard | Log::Flag::readOnlyProxy;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out, kept | 0x400 | 0x1000, entry);
  out->take();
  auto child = resp->cmdRingPrgmIs();
  auto childSa = sa->childAdapter();
  ASSERT_TRUE(childSa);
  std::string const announced = "2 263 1/0/151: " + std::to_string(childSa->entityId());
  EXPECT_EQ(messages(out->take()), std::vector<std::string>{announced});
  EXPECT_EQ(childSa->flags(), kept);
  EXPECT_EQ(childSa->out(), out.ptr());
  EXPECT_EQ(childSa->msgChannelEntry(), entry.ptr());
  EXPECT_EQ(in.adapter(childSa->entityId()), childSa);

  Qit::QitType const& type = *resp->fwkType();
  Qit::Ptr<Qit::QitAttr const> const childAttr = new Qit::QitAttr({"cmdRingPrgm", 263});
  childSa->flagsIs(childSa->flags() | Log::Flag::muteChild);
  sa->flagsIs(Log::Flag::standard | 0x400);
  std::size_t const adapters = in.adapters();
  type.childAttrLogIs(childAttr, child, out);
  EXPECT_EQ(sa->childAdapter(), childSa);
  EXPECT_EQ(in.adapters(), adapters);
  EXPECT_EQ(childSa->flags(), Log::Flag::standard | Log::Flag::muteChild);
  EXPECT_EQ(messages(out->take()), std::vector<std::string>{announced});

  type.childAttrLogIs(new Qit::QitAttr({"schanAccel", 262}), child, out);
  Qit::Ptr<Log::Out> elsewhere = new Log::Out;
  type.childAttrLogIs(childAttr, child, elsewhere);
  EXPECT_TRUE(out->bytes().empty());
  EXPECT_TRUE(elsewhere->bytes().empty());
  EXPECT_EQ(sa->childAdapter(), childSa);
  EXPECT_EQ(in.adapters(), adapters);
  EXPECT_EQ(Log::RecordAdapter::lookup(child.ptr(), elsewhere.ptr()), nullptr);
}

// Notification switched off, or the adapter made a zombie, takes its reactor off the record: changes write
// nothing until it is on (revived) again. A weak adapter holds no reference to its record: when the record
// goes, the adapter forgets it, the peer no longer reaches it and it writes nothing more.
TEST(StatusAttrLog, NotificationStateAndAWeakAdapter) {
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Log::Out> out = new Log::Out;
  auto sa = StatusResponse::QitNboAttrLogSa::attach(resp, out);
  out->take();
  Qit::U32 const watchers = resp->notifieeCount();
  Qit::U32 ring = 0;
  for (bool zombie : {false, true}) {
    SCOPED_TRACE(zombie ? "zombie" : "notification off");
    if (zombie)
      sa->qitDoZombieReactors(true);
    else
      sa->hasNotificationActiveIs(false);
    EXPECT_FALSE(sa->hasNotificationActive());
    EXPECT_EQ(resp->notifieeCount(), watchers - 1);
    resp->numCmdRingsIs(++ring);
    EXPECT_TRUE(out->bytes().empty());
    if (zombie)
      sa->qitDoZombieReactors(false);
    else
      sa->hasNotificationActiveIs(true);
    EXPECT_EQ(resp->notifieeCount(), watchers);
    resp->numCmdRingsIs(++ring);
    EXPECT_EQ(messages(out->take()), (std::vector<std::string>{"2 260 0/4/0: " + std::to_string(ring)}));
  }

  Qit::Ptr<Log::Out> agentOut = new Log::Out;
  Log::Demuxer agentIn(agentOut);
  auto req = KeldaL2::statusRequestFactory("q");
  auto weak = StatusRequest::QitNboAttrLogSa::attach(req, agentOut, Log::Flag::standard | Log::Flag::weak);
  agentOut->take();
  EXPECT_EQ(agentIn.adapter(weak->entityId()), weak);
  req = nullptr;  // the adapter kept it no longer
  EXPECT_EQ(weak->record(), nullptr);
  EXPECT_EQ(agentIn.adapter(weak->entityId()), nullptr);
  weak->flowOutIs(StatusRequest::AttrId::id);
  EXPECT_EQ(weak->flush(), 0);
  weak->doThis();
  EXPECT_TRUE(agentOut->bytes().empty());
}

}  // namespace
