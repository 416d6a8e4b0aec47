// A by-name write of a value of another type: the records refuse it with the framework's type error naming
// the attribute, collection or key it was offered for, whatever the member's kind (a value's scalar, an
// entity's scalar, a collection's member and key); the status records and the S-channel command records
// refuse it by the type check of the value offered, which names the value's own type. Nothing changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "schan/KeldaL2SchanCmds.h"
#include "src/mcastmgr/McastMgrWorld.h"
#include "status/KeldaL2Status.h"
#include "svp/KeldaL2SvpRecords.h"
#include "svp/KeldaL2SvpTypes.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace {

using Op = Qit::GenericIf::AttributeOp;

// The type offered is the one deduced from x, which is the whole point of the cases; hence the
// explicit Qit::U8, U16 and U32.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// Handlers are tried in order, so the type error comes before the general exception. Other
// framework errors get a prefix, which keeps them from matching an expected type mismatch even
// when the text is alike.
std::string error(std::function<void()> const& f) {
  try {
    f();
  } catch (Qit::TypeException const& e) {
    return e.what();
  } catch (Qit::Exception const& e) {
    return std::string("other error: ") + e.what();
  }
  // A write that goes through ends here and so fails its case, as no expected error reads like
  // this.
  return "accepted";
}

TEST(WrongType, aValueOfAnotherTypeIsRefusedNamingTheMemberOrItsOwnType) {
  // Set before the pending group is made, because group id 9 has to lie within the range.
  mcastmgr::groupCountIs(4096);  // the range of a group id
  Qit::Ptr<KeldaL2::PendingMcastGroup> const pending = KeldaL2::pendingMcastGroupFactory(KeldaL2::McastId(9));
  Qit::Ptr<Qit::GenericIf> const pendingIf = Qit::genericIf(pending);
  Qit::Ptr<KeldaL2::StatusResponse> const response = new KeldaL2::StatusResponse(Qit::Name("response"));
  // A value other than 0 makes the later check for an unchanged record meaningful; the batch's
  // module id is set to 5 for the same reason.
  response->numCmdRingsIs(3);
  Qit::Ptr<Qit::GenericIf> const responseIf = Qit::genericIf(response);
  Qit::Ptr<Qit::GenericIf> const svpIf = Qit::genericIf(KeldaL2::svpConfigFactory());
  // A well-typed key for the SVP requests. It serves as the key offered when the value is wrong,
  // and as the probe when the key is wrong.
  Qit::Ptr<Qit::GenericIf> const edgeKey =
      v(KeldaCentral::PortVlanKey(Nexo::IntfId("Ethernet1"), Bridging::VlanId(10)));
  Qit::Ptr<Qit::GenericIf> const module2 = v(KeldaCentral::ModId(2));
  Qit::Ptr<KeldaL2::KeldaL2SchanRegReadCmds> const batch = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  batch->modIdIs(KeldaCentral::ModId(5));
  Qit::Ptr<Qit::GenericIf> const batchIf = Qit::genericIf(batch);
  // key and probe are separate because a case may offer a key of the wrong type, under which
  // nothing could be read back; probe is then a proper key for the entry that must stay unchanged.
  // Both are null for plain attributes.
  struct Case {
    char const* what;
    Qit::Ptr<Qit::GenericIf> record;
    char const* attr;
    Qit::Ptr<Qit::GenericIf> key;    // offered, for a collection member
    Qit::Ptr<Qit::GenericIf> probe;  // the key its member is read under, before and after
    Qit::Ptr<Qit::GenericIf> value;
    char const* error;
  } const cases[] = {
      {"a VFI parameter's U16 given a U32", v(KeldaL2::VfiParam()), "uucIndx", nullptr, nullptr,
       v(Qit::U32(7)), "type mismatch: uucIndx"},
      {"a VFI parameter's U16 given a flag", v(KeldaL2::VfiParam()), "uucIndx", nullptr, nullptr, v(true),
       "type mismatch: uucIndx"},
      {"an egress VFI parameter's U16 given a U8", v(KeldaL2::EgrVfiParam()), "stg", nullptr, nullptr,
       v(Qit::U8(2)), "type mismatch: stg"},
      {"a SOURCE_VP parameter's U32 given a U16", v(KeldaL2::SourceVpParam()), "vfi", nullptr, nullptr,
       v(Qit::U16(30)), "type mismatch: vfi"},
      {"a SOURCE_VP parameter's U16 given an interface", v(KeldaL2::SourceVpParam()), "classId", nullptr,
       nullptr, v(Nexo::IntfId("Ethernet1")), "type mismatch: classId"},
      {"an edge port entry's U8 given a U32", v(KeldaL2::EdgeVportConfigEntry()), "cmlFlags", nullptr,
       nullptr, v(Qit::U32(1)), "type mismatch: cmlFlags"},
      {"an entity's group pointer given a U32", pendingIf, "hwBitmap", nullptr, nullptr, v(Qit::U32(1)),
       "type mismatch: hwBitmap"},
      {"a collection member given a U32", pendingIf, "pendingOperation", module2, module2, v(Qit::U32(1)),
       "type mismatch: pendingOperation"},
      {"a collection key given a U32", pendingIf, "pendingOperation", v(Qit::U32(2)), module2,
       v(KeldaL2::SchanMcastGroupPendingOperation()), "type mismatch: modId"},
      {"an SVP request given a U32", svpIf, "edgeVportConfig", edgeKey, edgeKey, v(Qit::U32(1)),
       "type mismatch: edgeVportConfig"},
      {"an SVP request's key given a U32", svpIf, "edgeVportConfig", v(Qit::U32(1)), edgeKey,
       v(KeldaL2::EdgeVportConfigEntry()), "type mismatch: portVlanKey"},
      {"a pending operation's module id given a U32", v(KeldaL2::SchanMcastGroupPendingOperation()), "modId",
       nullptr, nullptr, v(Qit::U32(2)), "type mismatch: modId"},
      {"a status count given the accelerator counters: their own type", responseIf, "numCmdRings", nullptr,
       nullptr, v(KeldaL2::StatusSchanAccel()), "type mismatch: StatusSchanAccel"},
      {"an accelerator counter given a U32: its own type", v(KeldaL2::StatusSchanAccel()), "totalCmds",
       nullptr, nullptr, v(Qit::U32(2)), "type mismatch: j"},
      {"an S-channel batch's module id given a U32: its own type", batchIf, "modId", nullptr, nullptr,
       v(Qit::U32(2)), "type mismatch: j"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Looked up outside error(), so a misspelt attribute fails the test and is not taken for a
    // refused write.
    Qit::AttributeId const id = c.record->attributeId(c.attr);
    auto read = [&] {
      Qit::Ptr<Qit::GenericIf> const got = c.record->attributeOp(Op(id, Op::read), c.probe, nullptr);
      return got ? got->strRep() : std::string("None");
    };
    // A collection without an entry under probe reads as "None", so a refused write that still
    // created an entry would show up as a difference.
    std::string const before = read();
    // With a wrong key the value offered is well typed, so the message names the key, such as
    // modId or portVlanKey, and not the collection. The status and S-channel records name the type
    // of the value instead; j is the Itanium C++ ABI's name for unsigned int.
    EXPECT_EQ(error([&] { c.record->attributeOp(Op(id, Op::set), c.key, c.value); }), c.error);
    EXPECT_EQ(read(), before);
  }
  // Undoes the range set at the top, which is not tied to any object of this test. The checks in
  // between are EXPECTs, which do not return early, so a failed case still gets here.
  mcastmgr::groupCountIs(0);
}

}  // namespace
