// KeldaL2::IntfToBitmapPosition: where an interface's bit lies in a multicast port bitmap on these chips.
//
// Role on the multicast road: the multicast base asks it for the positions of the interfaces of a group's
// port bitmap; the group manager and the reactor ask it for MLAG and router ports and skip an invalid
// position. One bitmap index stands for one switch chip module (the base's `unitIdToBmpIndexIs` hands it
// out the first time the module is seen) and the bit is the port's number on that chip; the CPU interface
// sits in bitmap index 0 at the CPU port's number.
//
// Borrows the feature agents' common data (`fcsd`: front-panel and CPU interface-to-port maps), held by a
// counted reference for the object's life. Invariant: a valid position has a bit position of 0 to 159.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class IntfToBitmapPosition : public OzoTypes::IntfToBitmapPosition {
 public:
#define KELDAL2_INTF_TO_BITMAP_POSITION_ATTRS(A) \
  A(INPUT, fcsd, Fcsd)                           \
  A(NAMED_OP, intfToBitmapPosition, IntfToBitmapPosition, ("intf"), ::Nexo::IntfId)
  QIT_DECLARE(IntfToBitmapPosition, OzoTypes::IntfToBitmapPosition, "KeldaL2::IntfToBitmapPosition",
              KELDAL2_INTF_TO_BITMAP_POSITION_ATTRS)
#undef KELDAL2_INTF_TO_BITMAP_POSITION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `name` and `fcsd`.
  static Qit::Ptr<IntfToBitmapPosition> qitConstruct(Qit::GenericIf::List const& args);

  IntfToBitmapPosition(Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);
  ~IntfToBitmapPosition() override;
  // "fcsd"; every other id is the base's.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

  Qit::Name const& name() const { return name_; }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd() const { return fcsd_; }
  // The position of `intf`; the invalid position (index 0, bit 0) for an interface without a chip port. A
  // port number above 159 raises "BitmapPosition::bitPos < 0 or > BitmapPosition::bitPosMax not allowed".
  OzoTypes::BitmapPosition intfToBitmapPosition(Nexo::IntfId const& intf) const override;

 private:
  Qit::Name const name_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd_;
};

Qit::Ptr<IntfToBitmapPosition> intfToBitmapPositionFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

}  // namespace KeldaL2
