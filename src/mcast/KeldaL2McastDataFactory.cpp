#include "mcast/KeldaL2McastDataFactory.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHwGroup.h"

namespace KeldaL2 {

namespace {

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

Qit::Ptr<Ozo::HardwareL2MulticastBitmap> MulticastDataFactory::getHardwareL2MulticastBitmap(
    OzoTypes::Bitmap const& hardwareShadow) {
  QTRACE(trace(), 8,
         "getHardwareL2MulticastBitmap"
             << " bmp " << hardwareShadow.stringValue());
  BLINKLOG(8, "getHardwareL2MulticastBitmap bmp %s", hardwareShadow.stringValue());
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
  auto* manager = dynamic_cast<KeldaL2McastHelper*>(mcastHelper);
  QIT_ASSERT_TEXT(manager != nullptr, "mcastHelper");
  if (manager->multicastSmIsStarting()) {
    manager->startingMcastEntryIs(entry);
    QTRACE(trace(), 1, "added vGroup " << virtualGroupIndex << " to startingMcastEntry");
    BLINKLOG(1, "added vGroup %lld to startingMcastEntry", static_cast<long long>(virtualGroupIndex));
  }
  return entry;
}

std::uint32_t MulticastDataFactory::getMaxL2MulticastGroups() const { return MaxL2MulticastGroupsAll(); }

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastDataFactory, "KeldaL2::MulticastDataFactory", "Qit::PtrInterface")
