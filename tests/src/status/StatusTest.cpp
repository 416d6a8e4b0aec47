// The L2 status records: ids and defaults, setters and notification, the value's text form, the
// attribute-log output of each change (dirty bits while the log is full, the child's announcement and
// deletion) and the input side (records made from the log, values applied without an echo, a bad message
// refused after the good ones before it).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
  EXPECT_EQ(names("KeldaL2::StatusRequest"), (std::vector<std::string>{"id=258"}));
  EXPECT_EQ(names("KeldaL2::StatusResponse"),
            (std::vector<std::string>{"id=258", "updatedTime=259", "numCmdRings=260", "numCopsAttached=261",
                                      "schanAccel=262", "cmdRingPrgm=263"}));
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
    if (h.attributeId == Log::orphanAttributeId) {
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
  EXPECT_EQ(messages(out->take()), (std::vector<std::string>{
                                       "1 136 1/0/0: KeldaL2::StatusResponse resp 2",
                                       "2 260 0/4/0: 1",
                                       "2 262 1/0/0: 10: 4",
                                       "2 263 1/0/151: 3",
                                       "3 271 0/8/0: 2",
                                       "2 -263 0/0/0",
                                   }));
}

TEST(StatusAttrLog, AFullLogKeepsDirtyBitsAndTheFlushWritesThemInIdOrder) {
  struct Case {
    std::function<Qit::Ptr<Log::RecordAdapter>(Qit::Ptr<Log::Out> const&)> attach;
    std::function<void()> changeAll;
    Qit::U32 mask;
  };
  auto req = KeldaL2::statusRequestFactory("q");
  auto resp = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<StatusCmdRingPrgm> child;
  Case const cases[] = {
      {[&](auto const& o) { return StatusRequest::QitNboAttrLogSa::attach(req, o); }, [&] { req->idIs(1); },
       0x2},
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
       0x7E},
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
    EXPECT_EQ(m.size(), static_cast<std::size_t>(__builtin_popcount(c.mask)));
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

}  // namespace
