/*
 * Checks that the L2MC entries held in each chip module's hardware shadow agree with the bitmaps
 * the software wants there. `handleVerify` compares the flood entry on every module first, then
 * the entry's own group, unless that group has no MAC table entry or shares the flood entry. A
 * module whose write is still queued cannot be compared, so another verification is requested
 * instead; a mismatch goes to the verify record in the common data. The reflect methods at the end
 * unpack and check generic calls before passing them to the typed methods.
 */
#include "mcast/KeldaL2McastPlatformHelper.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Ozo/OzoVerify.h"
#include "Qit/Assert.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

namespace {

// The operation as the verification output names it outside simulation.
constexpr char const* handleVerifySignature =
    "virtual bool KeldaL2::MulticastPlatformHelper::handleVerify(const Ptr&, "
    "const S64&, const Ptr&, const "
    "OzoTypes::Bitmap&)";

// A missing bitmap counts as a default one, so a module with nothing expected still gets compared
// with its shadow.
Kest::PerUnitBitmap unitOf(Qit::Ptr<SingleChipBitmap const> const& b) {
  return b ? b->bmp() : Kest::PerUnitBitmap();
}

// The items of an operation call: a list, or one value.
std::vector<Qit::GenericIf const*> callItems(Qit::GenericIf const* value) {
  // The pointers are borrowed from `value`, which must outlive the returned vector. A null `value`
  // gives no items.
  std::vector<Qit::GenericIf const*> items;
  // The exact type is compared, so an object of a class derived from the list type is taken as one
  // single argument.
  if (value && typeid(*value) == typeid(Qit::GenericIf::List)) {
    for (auto const& item : static_cast<Qit::GenericIf::List const*>(value)->items())
      items.push_back(item.ptr());
  } else if (value) {
    items.push_back(value);
  }
  return items;
}

// Both operations are plain calls: they take no index, arrive as a `read`, and need a non-const
// object. The checks run in that order, so a call that breaks several rules reports the first.
void checkCall(char const* name, Qit::GenericIf::AttributeOp const& op, Qit::GenericIf const* index,
               bool isConst) {
  if (index) Qit::GenericIf::throwBadIndexAttrException(name);
  if (op.op != Qit::GenericIf::AttributeOp::read)
    Qit::GenericIf::throwOpNotSupportedException(name, op.op, false);
  if (isConst) Qit::GenericIf::throwConstException("attempting to modify a const instance");
}

template <class T>
T const& itemAs(std::vector<Qit::GenericIf const*> const& items, std::size_t i, char const* param) {
  // A missing argument and a null one are reported alike, under the parameter's name. The
  // reference returned points into the item, so it lasts no longer than the call's argument value.
  if (i >= items.size() || !items[i]) Qit::GenericIf::throwTypeException(param);
  try {
    return items[i]->valueAs<T>();
  } catch (Qit::TypeException const&) {
    // Raised again so that the error names the parameter that did not convert.
    Qit::GenericIf::throwTypeException(param);
  }
}

// An object argument given as an interface on the object (of the type or a
// derived one) or as a pointer.
template <class T>
Qit::Ptr<T> objectItem(std::vector<Qit::GenericIf const*> const& items, std::size_t i, char const* param,
                       bool optional) {
  // Only an optional argument may be absent or null; it then becomes a null pointer.
  if (i >= items.size() || !items[i]) {
    if (optional) return nullptr;
    Qit::GenericIf::throwTypeException(param);
  }
  // The object behind the interface is tried first, which also accepts derived types; otherwise
  // the item must hold a counted pointer of exactly the type asked for by `itemAs`.
  if (auto* t = dynamic_cast<T*>(items[i]->obj())) return t;
  return itemAs<Qit::Ptr<T>>(items, i, param);
}

}  // namespace

MulticastPlatformHelper::MulticastPlatformHelper(Qit::Name const& name,
                                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd)
    : name_(name) {
  fcsdIs(fcsd);
}

MulticastPlatformHelper::~MulticastPlatformHelper() = default;

Qit::Ptr<MulticastPlatformHelper> multicastPlatformHelperFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  Qit::Ptr<MulticastPlatformHelper> const helper = new MulticastPlatformHelper(name, fcsd);
  // Set here and not in the constructor, so code that creates a helper with `new` directly has to
  // set it itself. The static creator and `qitConstruct` both come through this factory.
  helper->hasNotificationActiveIs(true);
  return helper;
}

Qit::Ptr<MulticastPlatformHelper> MulticastPlatformHelper::MulticastPlatformHelperIs(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  return multicastPlatformHelperFactory(name, fcsd);
}

Qit::Ptr<MulticastPlatformHelper> MulticastPlatformHelper::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MulticastPlatformHelper", 2);
  Qit::Name const name = a.at<Qit::Name>(0, "name");
  return multicastPlatformHelperFactory(name,
                                        a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(1, "fcsd"));
}

// Nothing to set up here; the method still exists so that the call succeeds, also through
// `reflectHwInit`.
void MulticastPlatformHelper::hwInit() {}

// Does nothing without common data, without a verify record, or when the record does not ask for
// verification.
void MulticastPlatformHelper::requestVerify() const {
  Qit::Ptr<Ozo::VerifyData> const record = fcsd() ? fcsd()->verifyData() : nullptr;
  if (record && record->verifyRequired()) record->doRequestVerify();
}

// Mismatches are reported through here and not through the return value of `handleVerify`. With no
// verify record the message is dropped.
void MulticastPlatformHelper::report(char const* message, int line) const {
  Qit::Ptr<Ozo::VerifyData> const record = fcsd() ? fcsd()->verifyData() : nullptr;
  if (!record) return;
  // Only the variable's presence counts; even an empty value selects the simulation path, which
  // stores the output and then raises an assertion failure.
  if (std::getenv("SIMULATION_VMID") != nullptr) {
    record->verifyOutputIs(
        Ozo::VerifyOutput{message, __FILE__, static_cast<Qit::U32>(line), "handleVerify", 3});
    Qit::assertFailed(message, __FILE__, line, handleVerifySignature);
  }
  record->updateCliVerifyOutput(handleVerifySignature, message);
}

// Returns true on every path that returns, so true means the check ran, not that the entries
// matched. The snooping group, the second argument and the bitmap are unused; everything compared
// comes from `entry` and the flood group.
bool MulticastPlatformHelper::handleVerify(Qit::Ptr<Ozo::IgmpSnoopingEthGroupSm> const&, std::int64_t const&,
                                           Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry,
                                           OzoTypes::Bitmap const&) {
  MTRACE(8, "handleVerify");
  // The multicast base hands over a flood group, an entry and its group
  // manager; a missing one is a broken invariant rather than a null read.
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap const> const& flood =
      Ozo::MulticastOverflow::instance().floodBitmap();
  QIT_ASSERT_TEXT(flood, "floodBitmap");
  QIT_ASSERT_TEXT(entry, "entry");
  // The entry knows its manager by a base type; the chip programmers are reachable only through
  // this derived one, so any other manager fails the assertion.
  auto* manager = dynamic_cast<KeldaL2McastHelper*>(entry->mcastHelper());
  QIT_ASSERT_TEXT(manager != nullptr, "mcastHelper");
  McastId const floodId(flood->groupIndex());

  // The flood entry is checked before the early returns below, so it is verified even when the
  // entry itself has nothing to compare.
  for (auto it = manager->mcastChipProgrammerIteratorConst(); it; ++it) {
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    KeldaCentral::ModId const m = it.key();
    Qit::Ptr<SingleChipBitmap const> const shadowed = p->readL2mcEntryFromHwShadow(floodId);
    // No shadow entry means the write is still queued. That is not a mismatch: ask for a later
    // pass and go on with the other modules.
    if (!shadowed) {
      MTRACE(1, "flood entry for modId %u enqueued for programming, rescheduling verification", m.value());
      requestVerify();
      continue;
    }
    Kest::PerUnitBitmap const expected = unitOf(p->floodBmp());
    if (shadowed->bmp() != expected) {
      MTRACE(1, "flood bmp for modId %u is: %s shadowed bmp is: %s", m.value(),
             expected.stringValue().c_str(), shadowed->bmp().stringValue().c_str());
      report("flood entry does not match the one in the shadow", __LINE__);
    }
  }

  // Without a MAC table entry the group's own L2MC entry is not compared.
  if (!entry->macTableEntryCreated()) {
    MTRACE(1, "This entry has no mac table entry created");
    return true;
  }
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap const> const& group = entry->hwL2MulticastBitmap();
  QIT_ASSERT_TEXT(group, "hwL2MulticastBitmap");
  McastId const groupId(group->groupIndex());
  // On overflow a group is given the flood group's index. If both are 5, say, entry 5 was already
  // compared with the flood bitmaps above, and comparing it with this group's own ports would
  // report a false mismatch.
  if (groupId == floodId) {
    MTRACE(1, "This group uses the flood entry due to l2mc overflow");
    return true;
  }

  for (auto it = manager->mcastChipProgrammerIteratorConst(); it; ++it) {
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    KeldaCentral::ModId const m = it.key();
    Qit::Ptr<SingleChipBitmap const> const shadowed = p->readL2mcEntryFromHwShadow(groupId);
    if (!shadowed) {
      MTRACE(1,
             "mcast entry with index %lld for modId %u enqueued for programming, rescheduling verification",
             groupId.value(), m.value());
      requestVerify();
      continue;
    }
    // The expected bitmap is worked out afresh from the whole group, cut down to this module's
    // ports; for the flood entry it came ready from the programmer.
    Kest::PerUnitBitmap const expected = unitOf(manager->createSingleChipBitmapForModule(m, group));
    if (shadowed->bmp() != expected) {
      MTRACE(1, "bmp for mcastId %lld for modId %u is: %s shadowed bmp is: %s", groupId.value(), m.value(),
             expected.stringValue().c_str(), shadowed->bmp().stringValue().c_str());
      report("mcast entry does not match the one in the shadow", __LINE__);
    }
  }
  MTRACE(1, "handleVerify done");
  return true;
}

Qit::Ptr<Qit::GenericIf> MulticastPlatformHelper::reflectHwInit(Qit::GenericIf::AttributeOp const& op,
                                                                Qit::GenericIf const* index,
                                                                Qit::GenericIf const* value, bool isConst) {
  checkCall("hwInit", op, index, isConst);
  // A call without arguments may come as null or as an empty list; anything else is refused.
  if (!callItems(value).empty()) Qit::GenericIf::throwUnknownArgException("hwInit");
  hwInit();
  return nullptr;
}

Qit::Ptr<Qit::GenericIf> MulticastPlatformHelper::reflectHandleVerify(Qit::GenericIf::AttributeOp const& op,
                                                                      Qit::GenericIf const* index,
                                                                      Qit::GenericIf const* value,
                                                                      bool isConst) {
  checkCall("handleVerify", op, index, isConst);
  std::vector<Qit::GenericIf const*> const items = callItems(value);
  // Too many arguments are refused here, too few by the unpacking below: a call with two items
  // fails with a type error naming `entry`.
  if (items.size() > 4) Qit::GenericIf::throwUnknownArgException("handleVerify");
  Qit::Ptr<Ozo::IgmpSnoopingEthGroupSm> const igmpSnoop =
      objectItem<Ozo::IgmpSnoopingEthGroupSm>(items, 0, "igmpSnoop", true);
  // Required and type-checked although the verification does not use it; only `igmpSnoop` may be
  // left null.
  std::int64_t const vg = itemAs<std::int64_t>(items, 1, "vg");
  Qit::Ptr<Ozo::HardwareL2MulticastEntry> const entry =
      objectItem<Ozo::HardwareL2MulticastEntry>(items, 2, "entry", false);
  // Held by reference into the caller's argument, which stays alive throughout this call.
  OzoTypes::Bitmap const& dhp = itemAs<OzoTypes::Bitmap>(items, 3, "dhp");
  return Qit::genericIfValue(handleVerify(igmpSnoop, vg, entry, dhp));
}

}  // namespace KeldaL2

// Registered under its short name as well as its full one: tools name it either way.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastPlatformHelper, "KeldaL2::MulticastPlatformHelper",
                      "Ozo::MulticastPlatformHelper")
QIT_DEFINE_VALUE_TYPE(KeldaL2::MulticastPlatformHelper, "MulticastPlatformHelper",
                      "Ozo::MulticastPlatformHelper")
