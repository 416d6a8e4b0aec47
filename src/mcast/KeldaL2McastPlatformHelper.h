// KeldaL2::MulticastPlatformHelper: this chip family's platform plug-in of the
// forwarding library's multicast base ("MPH").
//
// Role on the multicast road: the multicast agent makes one when its mounts are
// complete and hands it to the common multicast data, which gives it to the
// group manager and calls `hwInit()` once (nothing to set up on these chips).
// The library's IGMP snooping group machine calls `handleVerify` to check one
// of its multicast MAC entries against the hardware: module by module, in
// ascending module id, the L2MC DMA shadow must hold the flood group's bitmap
// and then the bitmap the entry's group must have on that module. The shadow,
// not the chip, is compared: an entry is valid there only once the module
// acknowledged its write, so a valid entry that differs is a real disagreement
// (traced and reported to the verification record; in simulation it stops the
// agent), and an entry not valid yet only asks for another verification later.
//
// Owns a counted reference to the feature common data `fcsd` (also reached as
// `acsd`), through which it finds the verification record. Keeps no other
// state; a verification reads the group manager, the modules' programmers and
// the flood group record and changes none of them.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/OzoIgmpSnoopingEthGroupSm.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

// An operation of the helper that changes its object, reached by name through
// its own handler `reflect<Name>`: refused through a read-only interface.
#define QIT_STORE_PLATFORM_OP(name, Name)
#define QIT_CB_PLATFORM_OP(name, Name)
#define QIT_ACC_PLATFORM_OP(name, Name)
#define QIT_ROP_PLATFORM_OP(name, Name) \
  case AttrId::name:                    \
    return reflect##Name(qitOp, qitI, qitW, qitConst);

namespace KeldaL2 {

class MulticastPlatformHelper : public Ozo::MulticastPlatformHelper {
 public:
#define KELDAL2_MULTICAST_PLATFORM_HELPER_ATTRS(A)                        \
  A(PLATFORM_OP, handleVerify, HandleVerify)                              \
  A(PLATFORM_OP, hwInit, HwInit)                                          \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>) \
  A(OPERATION, acsd, Acsd)
  QIT_DECLARE(MulticastPlatformHelper, Ozo::MulticastPlatformHelper, "KeldaL2::MulticastPlatformHelper",
              KELDAL2_MULTICAST_PLATFORM_HELPER_ATTRS)
#undef KELDAL2_MULTICAST_PLATFORM_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `name` and `fcsd`.
  static Qit::Ptr<MulticastPlatformHelper> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<MulticastPlatformHelper> MulticastPlatformHelperIs(
      Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

  MulticastPlatformHelper(Qit::Name const& name,
                          Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);
  ~MulticastPlatformHelper() override;

  Qit::Name const& name() const { return name_; }
  // The same object as `fcsd`.
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& acsd() const { return fcsd(); }

  // Nothing to set up on these chips.
  void hwInit() override;
  // Verifies `entry` (a multicast MAC entry of these chips) against every
  // module's L2MC shadow; the other arguments are not read. Mismatches are
  // traced and reported to the verification record, entries not yet valid ask
  // for another verification; always true (unless a mismatch stops the agent in
  // simulation).
  bool handleVerify(Qit::Ptr<Ozo::IgmpSnoopingEthGroupSm> const& igmpSnoop, std::int64_t const& vg,
                    Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry,
                    OzoTypes::Bitmap const& dhp) override;

 private:
  Qit::Ptr<Qit::GenericIf> reflectHandleVerify(Qit::GenericIf::AttributeOp const& op,
                                               Qit::GenericIf const* index, Qit::GenericIf const* value,
                                               bool isConst);
  Qit::Ptr<Qit::GenericIf> reflectHwInit(Qit::GenericIf::AttributeOp const& op, Qit::GenericIf const* index,
                                         Qit::GenericIf const* value, bool isConst);
  void requestVerify() const;
  void report(char const* message, int line) const;

  Qit::Name const name_;
};

Qit::Ptr<MulticastPlatformHelper> multicastPlatformHelperFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

}  // namespace KeldaL2
