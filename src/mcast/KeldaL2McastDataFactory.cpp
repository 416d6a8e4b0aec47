/*
 * Builds the multicast objects the forwarding library asks for and ties them to this chip family's
 * group manager. A bitmap takes the manager reached through `scmd_`, while a MAC entry takes the
 * one the caller passes. The by-name road checks and unpacks its arguments, fills in the manager
 * from `scmd_` when none is given, and then joins the direct road in
 * `getHardwareL2MulticastEntry`.
 */
#include "mcast/KeldaL2McastDataFactory.h"

#include <typeinfo>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

namespace {

// Uses the group manager's trace name, so factory messages appear under the same handle name as
// the manager's own.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastHelper");
  return handle;
}

}  // namespace

MulticastDataFactory::MulticastDataFactory(Qit::Name const& name, CommonMulticastDataIf* scmd)
    : name_(name), scmd_(scmd) {}

MulticastDataFactory::~MulticastDataFactory() = default;

Qit::String8 MulticastDataFactory::attributeString(Qit::AttributeId id) const {
  return id == AttrId::scmd ? Qit::String8("scmd") : Ozo::MulticastDataFactory::attributeString(id);
}

Qit::Ptr<MulticastDataFactory> multicastDataFactoryFactory(Qit::Name const& name,
                                                           CommonMulticastDataIf* scmd) {
  return new MulticastDataFactory(name, scmd);
}

Qit::Ptr<MulticastDataFactory> MulticastDataFactory::qitConstruct(Qit::GenericIf::List const& args) {
  static constexpr char const* params[] = {"name", "scmd"};
  Qit::Reflect::NamedListArgs const a(args, "MulticastDataFactory", params);
  auto const name = a.at<Qit::Name>(0);
  // By name the full common data type is asked for, although the factory uses just its narrow
  // interface. The counted pointer ends with this call and the factory keeps a raw one, so
  // something else must keep the common data alive.
  auto const scmd = a.at<Qit::Ptr<KeldaL2CommonMulticastData>>(1);
  return multicastDataFactoryFactory(name, scmd.ptr());
}

Qit::Ptr<Ozo::HardwareL2MulticastBitmap> MulticastDataFactory::getHardwareL2MulticastBitmap(
    OzoTypes::Bitmap const& hardwareShadow) {
  QTRACE(trace(), 8,
         "getHardwareL2MulticastBitmap"
             << " bmp " << hardwareShadow.stringValue());
  BLINKLOG(8, "getHardwareL2MulticastBitmap bmp %s", hardwareShadow.stringValue());
  // The manager is read anew on each call, so one set after the factory was built is picked up.
  // Without common data, or without a manager in it, the group is built with a null manager.
  KeldaL2McastHelper* const manager = scmd_ ? scmd_->mcastHelper() : nullptr;
  return hardwareL2McastBitmapFactory(hardwareShadow, manager);
}

Qit::Ptr<Ozo::HardwareL2MulticastEntry> MulticastDataFactory::getHardwareL2MulticastEntry(
    std::int64_t const& virtualGroupIndex, Ozo::MulticastHelper* mcastHelper) {
  QTRACE(trace(), 8,
         "getHardwareL2MulticastEntry"
             << " vGroup " << virtualGroupIndex);
  BLINKLOG(8, "getHardwareL2MulticastEntry vGroup %lld", static_cast<long long>(virtualGroupIndex));
  Qit::Ptr<HardwareL2MulticastEntry> entry = new HardwareL2MulticastEntry(virtualGroupIndex, mcastHelper);
  // The cast yields null for a null helper as well as for one of another type, so the assertion
  // below covers both.
  auto* manager = dynamic_cast<KeldaL2McastHelper*>(mcastHelper);
  QIT_ASSERT_TEXT(manager != nullptr, "mcastHelper");
  if (manager->multicastSmIsStarting()) {
    // The manager records the same object that is returned, not a copy. `reconcileMcastEntries`
    // later reads the address and VLAN from these records to decide which published addresses
    // survive the restart.
    manager->startingMcastEntryIs(entry);
    QTRACE(trace(), 1, "added vGroup " << virtualGroupIndex << " to startingMcastEntry");
    BLINKLOG(1, "added vGroup %lld to startingMcastEntry", static_cast<long long>(virtualGroupIndex));
  }
  return entry;
}

Qit::Ptr<Qit::GenericIf> MulticastDataFactory::byNameGetHardwareL2MulticastEntry(
    Qit::GenericIf::AttributeOp const& op, Qit::GenericIf const* index, Qit::GenericIf const* value) {
  char const* const name = "getHardwareL2MulticastEntry";
  // The checks run from the outside in: index, operation, number of arguments, then the type of
  // each. Nothing is built until all of them have passed.
  if (index) Qit::GenericIf::throwBadIndexAttrException(name);
  if (op.op != Qit::GenericIf::AttributeOp::read)
    Qit::GenericIf::throwOpNotSupportedException(name, op.op, false);
  std::vector<Qit::GenericIf const*> args;
  // A value whose exact type is List is spread into separate arguments; any other value counts as
  // the first argument itself. The bare value 7 and a list holding just 7 therefore both ask for
  // virtual group 7.
  if (value && typeid(*value) == typeid(Qit::GenericIf::List)) {
    for (auto const& item : static_cast<Qit::GenericIf::List const*>(value)->items())
      args.push_back(item.ptr());
  } else if (value) {
    args.push_back(value);
  }
  if (args.size() > 2) Qit::GenericIf::throwUnknownArgException(name);
  if (args.empty()) Qit::GenericIf::throwTypeException("virtualGroupIndex");
  auto const virtualGroupIndex = Qit::Reflect::namedArg<std::int64_t>(args[0], "virtualGroupIndex");
  // The default applies only when the second argument is left out. One that is given but null is
  // not replaced by the common data's manager; it reaches the error below.
  KeldaL2McastHelper* const manager =
      args.size() == 2 ? Qit::Reflect::namedArg<Qit::Ptr<KeldaL2McastHelper>>(args[1], "mcastHelper").ptr()
                       : (scmd_ ? scmd_->mcastHelper() : nullptr);
  if (manager == nullptr) Qit::GenericIf::throwTypeException("mcastHelper");
  return Qit::Reflect::wrap(getHardwareL2MulticastEntry(virtualGroupIndex, manager), false);
}

std::uint32_t MulticastDataFactory::getBitmapInfoType() const {
  QTRACE(trace(), 8, "getBitmapInfoType");
  BLINKLOG(8, "getBitmapInfoType");
  return 0;
}

// The group manager sizes its index shadow by this same number. Its id pool uses it too, unless
// KELDAL2_SMALLMCASTTABLES_ENABLE is set, which shrinks the pool but not the value returned here.
std::uint32_t MulticastDataFactory::getMaxL2MulticastGroups() const { return MaxL2MulticastGroupsAll(); }

}  // namespace KeldaL2

// Registered under its short name as well as its full one: tools name it either way.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastDataFactory, "KeldaL2::MulticastDataFactory",
                      "Ozo::MulticastDataFactory")
QIT_DEFINE_VALUE_TYPE(KeldaL2::MulticastDataFactory, "MulticastDataFactory", "Ozo::MulticastDataFactory")
