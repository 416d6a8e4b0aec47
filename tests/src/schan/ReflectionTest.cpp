// By-name access to the MAC S-channel records: members by kind, their errors, calls that reach the most
// derived override, and construction from a list of arguments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Reference.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2SchanCmds.h"

namespace {

using Qit::GenericIf;
using Op = GenericIf::AttributeOp;

Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
  return new GenericIf::List(std::move(items));
}
template <class T>
Qit::Ptr<GenericIf> val(T const& v) {
  return Qit::genericIfValue(v);
}

// The framework error a statement raises, and the name it carries.
template <class E>
std::string failure(std::function<void()> const& f) {
  try {
    f();
  } catch (E const& e) {
    return e.detail();
  }
  return "<no error>";
}

Qit::Ptr<KeldaL2::KeldaMacAddrCmd> request() {
  return KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdAddUnicast, Ozo::MacEntryKey(Nexo::EthAddr(0, 1, 2, 3, 4, 5), Bridging::VlanId(10)),
      "Ethernet1", Bridging::learnedDynamicMac, -1, 5, 9, KeldaL2::PortType::fpPort,
      KeldaCentral::KeldaPortId(1, 2), KeldaCentral::KeldaLag(), {});
}

class ReflectTest : public ::testing::Test {
 protected:
  Qit::Ptr<GenericIf> call(Qit::Ptr<GenericIf> const& g, char const* name, Qit::Ptr<GenericIf> const& args) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, args);
  }
  Qit::Ptr<GenericIf> set(Qit::Ptr<GenericIf> const& g, char const* name, Qit::Ptr<GenericIf> const& v) {
    return g->attributeOp(Op(g->attributeId(name), Op::set), nullptr, v);
  }
};

TEST_F(ReflectTest, RequestMembersByKind) {
  auto cmd = request();
  auto g = Qit::genericIf(cmd);
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaMacAddrCmd");
  set(g, "genericErrBitmap", val<std::uint64_t>(1));
  set(g, "parityErrorBitmap", val<std::uint64_t>(4));
  set(g, "tblFullBitmap", val<std::uint64_t>(2));
  EXPECT_EQ(call(g, "failureBitmap", list())->valueAs<std::uint64_t>(), 7u);
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(g, "failureBitmap", val<std::uint64_t>(0)); }),
            "failureBitmap");
  EXPECT_EQ(failure<Qit::UnknownArgException>([&] { call(g, "failureBitmap", list({val(1)})); }),
            "failureBitmap");
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(g, "failureBitmap", nullptr); }), "Qit::GenericIf::List_");
  // Constructor members are read-only.
  EXPECT_EQ(call(g, "classId", nullptr)->valueAs<std::uint32_t>(), 9u);
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(g, "classId", val<std::uint32_t>(1)); }),
            "classId");
  EXPECT_EQ(cmd->classId(), 9u);
  EXPECT_EQ(failure<Qit::BadIndexAttrException>(
                [&] { g->attributeOp(Op(g->attributeId("reqBitmap"), Op::read), val(1), nullptr); }),
            "reqBitmap");
  // Operations: argument lists checked before anything changes.
  EXPECT_EQ(failure<Qit::UnknownArgException>([&] { call(g, "clearAllFailureBitmaps", list({val(1)})); }),
            "clearAllFailureBitmaps");
  EXPECT_EQ(cmd->failureBitmap(), 7u);
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(g, "clearFailureBitmapForModule", list()); }), "modId");
  call(g, "clearFailureBitmapForModule", list({val<std::uint16_t>(2)}));
  EXPECT_EQ(cmd->failureBitmap(), 3u);  // module 2 is bit value 4
  call(g, "clearAllFailureBitmaps", list());
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  // A read-only interface refuses every change.
  auto ro = Qit::genericIf(cmd, true);
  EXPECT_THROW(set(ro, "reqBitmap", val<std::uint64_t>(1)), Qit::ConstException);
  EXPECT_THROW(call(ro, "clearAllFailureBitmaps", list()), Qit::ConstException);
}

TEST_F(ReflectTest, ReferenceMembersEmptyOnAnAbsentValue) {
  auto cmd = request();
  auto g = Qit::genericIf(cmd);
  auto svps = KeldaL2::vxlanSvpListFactory();
  set(g, "flushSvpList", Qit::genericIf(svps));
  EXPECT_EQ(cmd->flushSvpList(), svps);
  EXPECT_EQ(call(g, "flushSvpList", nullptr)->obj(), svps.ptr());
  std::uint32_t const refs = svps->references();
  set(g, "flushSvpList", nullptr);
  EXPECT_EQ(cmd->flushSvpList(), nullptr);
  EXPECT_EQ(svps->references(), refs - 1);
  EXPECT_EQ(call(g, "flushSvpList", nullptr), nullptr);

  struct Sm : KeldaL2::KeldaL2BaseSm {};
  auto reg = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  auto rg = Qit::genericIf(reg);
  Qit::Ptr<Sm> sm = new Sm;
  set(rg, "cmdsRespHandlingSm", Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2BaseSm>(sm)));
  EXPECT_EQ(reg->cmdsRespHandlingSm(), sm);
  set(rg, "cmdsRespHandlingSm", nullptr);
  EXPECT_EQ(reg->cmdsRespHandlingSm(), nullptr);
  EXPECT_EQ(failure<Qit::TypeException>([&] { set(rg, "modId", nullptr); }), "modId");
  set(rg, "modId", val(KeldaCentral::ModId(3)));
  EXPECT_EQ(reg->modId(), KeldaCentral::ModId(3));
  // Members of the parent types are reached through the child's interface.
  set(rg, "bulkOp", val(true));
  EXPECT_TRUE(reg->bulkOp());
  EXPECT_EQ(call(rg, "transactionId", nullptr)->valueAs<std::uint64_t>(), 0u);
  auto batch = KeldaL2::keldaL2SchanCmdsFactory(8);
  batch->macCmdIs(cmd);
  EXPECT_EQ(call(Qit::genericIf(batch), "macCmd", nullptr)->typeName(), "KeldaL2::KeldaMacAddrCmd");
}

class Reader : public KeldaL2::L2TableReadSmIf {
 public:
  void handleSchanResult(std::uint64_t const& id, bool) override { ids.push_back(id); }
  std::vector<std::uint64_t> ids;
};

TEST_F(ReflectTest, ACallReachesTheMostDerivedOverride) {
  Reader reader;
  Qit::Ptr<KeldaL2::KeldaL2SchanCmdsBase> batch = KeldaL2::keldaL2SchanTblReadCmdsFactory(77, &reader, 2);
  call(Qit::genericIf(batch), "handleCmdsResult", list());
  EXPECT_EQ(reader.ids, (std::vector<std::uint64_t>{77}));

  auto add = KeldaL2::keldaMacAddSchanCmdFactory(4, Nexo::EthAddr(0, 0, 0, 0, 0, 1), 10,
                                                 Bridging::learnedDynamicMac, -1, 3, SchanAccel::Fapmask(1),
                                                 KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 1),
                                                 KeldaCentral::KeldaLag(), KeldaL2::l2Entry, {});
  auto ag = Qit::genericIf(add);
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(ag, "macaddr", val(Nexo::EthAddr())); }),
            "macaddr");
  EXPECT_TRUE(call(ag, "isFailedAddrValid", list({val<std::uint32_t>(5)}))->valueAs<bool>());
  call(ag, "handleCmdError", list({val<std::uint32_t>(5)}));
  EXPECT_TRUE(add->cmdSkipped());
  EXPECT_EQ(call(ag, "fapmask", list())->valueAs<SchanAccel::Fapmask>(), SchanAccel::Fapmask(1));
}

TEST_F(ReflectTest, ConstructionFromAnArgumentList) {
  auto batch = KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List({val<std::uint64_t>(12)}));
  EXPECT_EQ(batch->transactionId(), 12u);
  EXPECT_EQ(failure<Qit::TypeException>([] { KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List()); }),
            "transactionId");
  EXPECT_EQ(failure<Qit::TypeException>(
                [] { KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List({val(std::string("12"))})); }),
            "transactionId");
  EXPECT_EQ(failure<Qit::UnknownArgException>([] {
              KeldaL2::KeldaL2SchanCmds::qitConstruct(
                  GenericIf::List({val<std::uint64_t>(1), val<std::uint64_t>(2)}));
            }),
            "KeldaL2SchanCmds");

  auto cmd = KeldaL2::KeldaMacAddrCmd::qitConstruct(GenericIf::List(
      {val(Ozo::macCmdDelete), val(Ozo::MacEntryKey(Nexo::EthAddr(0, 0, 0, 0, 0, 9), Bridging::VlanId(3))),
       val(Nexo::IntfId("Ethernet4")), val(Bridging::configuredStaticMac), val<std::int64_t>(-1),
       val<std::uint64_t>(31), val<std::uint32_t>(2), val(KeldaL2::PortType::trunkPort),
       val(KeldaCentral::KeldaPortId(1, 1)), val(KeldaCentral::KeldaLag(6)), val(KeldaL2::VxlanInfo(1, 2))}));
  EXPECT_EQ(cmd->op(), Ozo::macCmdDelete);
  EXPECT_EQ(cmd->transactionId(), 31u);
  EXPECT_EQ(cmd->lag(), 6);
  EXPECT_EQ(cmd->portType(), KeldaL2::PortType::trunkPort);
}

TEST_F(ReflectTest, TheMachineBaseNamesItsActivityConfiguration) {
  struct Sm : KeldaL2::KeldaL2BaseSm {};
  Qit::Ptr<Sm> sm = new Sm;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2BaseSm>(sm));
  EXPECT_EQ(call(g, "qitFwkActivity", nullptr), nullptr);
  Qit::Ptr<Qit::ActivityConfig> config = new Qit::ActivityConfig(nullptr);
  set(g, "qitFwkActivity", Qit::genericIfValue(config));
  EXPECT_EQ(sm->qitFwkActivity(), config);
  EXPECT_EQ(call(g, "qitFwkActivity", nullptr)->obj(), config.ptr());
  set(g, "qitFwkActivity", nullptr);
  EXPECT_EQ(sm->qitFwkActivity(), nullptr);
  call(g, "hasNotificationActiveIs", list({val(false)}));
  EXPECT_FALSE(sm->hasNotificationActive());
}

// A reference to a record read from its text: the whole text, the right type, or an empty reference.
TEST_F(ReflectTest, AReferenceIsReadFromItsText) {
  auto batch = KeldaL2::keldaL2SchanCmdsFactory(8);
  Qit::String8 const text = Qit::referenceToStrep(batch);
  EXPECT_EQ(text.rfind("Ref('KeldaL2::KeldaL2SchanCmds', ", 0), 0u) << text;
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(text), batch);
  // Viewed as its framework parent, and reached by name from there.
  auto base = Qit::strepToReference<KeldaL2::KeldaL2SchanCmdsBase>(text);
  EXPECT_EQ(call(Qit::Reflect::objectIf(batch), "transactionId", nullptr)->valueAs<std::uint64_t>(), 8u);
  EXPECT_EQ(base.ptr(), batch.ptr());
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>("None"), nullptr);
  try {
    Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(text + " x");
    ADD_FAILURE() << "junk was taken";
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "junk at column " + std::to_string(text.size()) + " deserializing " + text + " x");
  }
  // A MAC command where a batch is expected.
  auto cmd = request();
  EXPECT_EQ(failure<Qit::CannotConvertException>(
                [&] { Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(Qit::referenceToStrep(cmd)); }),
            "KeldaL2::KeldaL2SchanCmds");
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaMacAddrCmd>(Qit::referenceToStrep(cmd)), cmd);
}

}  // namespace
