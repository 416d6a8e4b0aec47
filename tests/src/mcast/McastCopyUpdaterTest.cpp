// The copy-to-CPU updater accepts every request and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2McastCopyUpdater.h"

namespace {

using KeldaL2::MulticastCopyUpdater;
using PacketType = Ozo::MulticastCopyUpdater::PacketType;

// A fresh updater is initialised first, then each request is sent once with enable true and once
// with false. The checks after the loop expect both packet sizes still 0 and the flag still true.
TEST(McastCopyUpdater, requestsChangeNothing) {
  auto u = KeldaL2::multicastCopyUpdaterFactory();
  u->initializedIs(true);
  for (bool enable : {true, false}) {
    u->updateCopyRequest(enable, PacketType::igmpPkt);
    u->updateCopyAndDropRequest(enable, PacketType::pimPkt);
  }
  EXPECT_EQ(u->copyMulticastPktSize(), 0u);
  EXPECT_EQ(u->copyAndDropIgmpPktSize(), 0u);
  EXPECT_TRUE(u->initialized());
  // The updater must also be creatable through the type registry, by its qualified name and with
  // an empty argument list.
  auto made = Qit::QitType::newInstance("KeldaL2::MulticastCopyUpdater", Qit::GenericIf::List());
  EXPECT_TRUE(made);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::MulticastCopyUpdater")->baseName(), "Ozo::MulticastCopyUpdater");
}

// By name both requests take "enable" and "pktType", each under its own name; through a read-only handle
// both are refused, whatever their arguments.
TEST(McastCopyUpdater, requestsByNameTakeTheirNamedArguments) {
  auto const updater = KeldaL2::multicastCopyUpdaterFactory();
  auto const rw = Qit::genericIf(updater);
  // Both handles wrap the same object; this one goes through a pointer to const, which is what
  // makes it read-only.
  auto const ro = Qit::genericIf(Qit::Ptr<MulticastCopyUpdater const>(updater));
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  struct Case {
    bool readOnly;
    char const* op;
    // Arguments bind by position and are checked in parameter order: {pimPkt, true} puts the
    // packet type where enable belongs, so the refusal names enable, not pktType.
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {false, "updateCopyRequest", {v(true), v(PacketType::igmpPkt)}, "done"},
      {false, "updateCopyRequest", {}, "type mismatch: enable"},
      {false, "updateCopyRequest", {v(true)}, "type mismatch: pktType"},
      {false, "updateCopyAndDropRequest", {v(PacketType::pimPkt), v(true)}, "type mismatch: enable"},
      {false, "updateCopyAndDropRequest", {v(false), v(Qit::U32(1))}, "type mismatch: pktType"},
      {false,
       "updateCopyAndDropRequest",
       {v(false), v(PacketType::pimPkt), v(true)},
       "unexpected argument for updateCopyAndDropRequest"},
      {true, "updateCopyRequest", {v(true), v(PacketType::igmpPkt)}, "attempting to modify a const instance"},
      {true, "updateCopyRequest", {}, "attempting to modify a const instance"},
      {true,
       "updateCopyAndDropRequest",
       {v(false), v(PacketType::pimPkt)},
       "attempting to modify a const instance"},
  };
  for (Case const& c : cases) {
    auto const& g = c.readOnly ? ro : rw;
    // A call that returns leaves "done" in place and a refused call replaces it with the exception
    // text, so one comparison covers both outcomes.
    std::string got = "done";
    try {
      g->attributeOp({g->attributeId(c.op), 0}, nullptr, new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size() << (c.readOnly ? ", read-only" : "");
  }
}

}  // namespace
