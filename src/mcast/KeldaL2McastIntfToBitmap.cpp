/*
 * Turns an interface id into a bitmap index for its chip module and a bit for its port on that
 * chip. The common data's CPU or front-panel map supplies the module and port, and the base class
 * supplies the index for front-panel modules. An interface with no chip port yields the invalid
 * position as a normal result, while a port number too large for a bitmap raises a range
 * exception.
 */
#include "mcast/KeldaL2McastIntfToBitmap.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

// The handle is looked up once, on first use, and reused by later trace lines.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastHelper");
  return handle;
}

// Logs the miss and returns a default position, whose `invalid` mark tells callers to skip it.
OzoTypes::BitmapPosition invalidPosition(Nexo::IntfId const& intf) {
  QTRACE(trace(), 8,
         "intfToBitmapPosition"
             << " intf " << intf.stringValue() << " bmpPos invalid");
  BLINKLOG(8, "intfToBitmapPosition intf %s bmpPos invalid", intf.stringValue());
  return OzoTypes::BitmapPosition{};
}

}  // namespace

IntfToBitmapPosition::IntfToBitmapPosition(Qit::Name const& name,
                                           Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd)
    : name_(name), fcsd_(fcsd) {
  // Lookups dereference `fcsd_` without a test, so a null is stopped here.
  QIT_ASSERT_TEXT(fcsd_ != nullptr, "fcsd");
}

IntfToBitmapPosition::~IntfToBitmapPosition() = default;

Qit::String8 IntfToBitmapPosition::attributeString(Qit::AttributeId id) const {
  return id == AttrId::fcsd ? Qit::String8("fcsd") : OzoTypes::IntfToBitmapPosition::attributeString(id);
}

Qit::Ptr<IntfToBitmapPosition> intfToBitmapPositionFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  return new IntfToBitmapPosition(name, fcsd);
}

Qit::Ptr<IntfToBitmapPosition> IntfToBitmapPosition::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "IntfToBitmapPosition", 2);
  return intfToBitmapPositionFactory(a.at<Qit::Name>(0, "name"),
                                     a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(1, "fcsd"));
}

OzoTypes::BitmapPosition IntfToBitmapPosition::intfToBitmapPosition(Nexo::IntfId const& intf) const {
  OzoTypes::BitmapPosition pos;
  if (Nexo::CpuIntfId::isCpuIntfId(intf)) {
    // The CPU port's place is fixed: bitmap index 0 at the CPU port's number on its chip.
    KeldaCentral::KeldaPortId const cpu = fcsd_->keldaIntfToCpuPortId(intf);
    // A default-constructed port id is the map's way of saying the interface has no port.
    if (cpu == KeldaCentral::KeldaPortId()) return invalidPosition(intf);
    pos.bitmapIndex = 0;
    pos.bitPos = cpu.port;
  } else {
    KeldaCentral::KeldaPortId const port = fcsd_->keldaIntfToPortId(intf);
    // This test must precede the index lookup below, otherwise an unmapped interface would claim a
    // bitmap index for a module that does not exist.
    if (port == KeldaCentral::KeldaPortId()) return invalidPosition(intf);
    // The module's index, made the first time the module is seen (the mapper's own bookkeeping).
    pos.bitmapIndex =
        const_cast<IntfToBitmapPosition*>(this)->unitIdToBmpIndexIs(KeldaCentral::ModId(port.module));
    pos.bitPos = port.port;
  }
  QTRACE(trace(), 8,
         "intfToBitmapPosition"
             << " intf " << intf.stringValue() << " bmpIndex " << pos.bitmapIndex << " portId "
             << pos.bitPos);
  BLINKLOG(8, "intfToBitmapPosition intf %s bmpIndex %u portId %u", intf.stringValue(), pos.bitmapIndex,
           pos.bitPos);
  // Port 159 passes and port 160 throws, for CPU and front-panel ports alike.
  if (pos.bitPos > OzoTypes::BitmapPosition::bitPosMax)
    Qit::throwRangeException("BitmapPosition::bitPos < 0 or > BitmapPosition::bitPosMax not allowed");
  // Cleared last, so a position counts as valid only after its bit has passed the range check.
  pos.invalid = false;
  return pos;
}

}  // namespace KeldaL2

// Registered under its short name as well as its full one: tools name it either way.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::IntfToBitmapPosition, "KeldaL2::IntfToBitmapPosition",
                      "OzoTypes::IntfToBitmapPosition")
QIT_DEFINE_VALUE_TYPE(KeldaL2::IntfToBitmapPosition, "IntfToBitmapPosition", "OzoTypes::IntfToBitmapPosition")
