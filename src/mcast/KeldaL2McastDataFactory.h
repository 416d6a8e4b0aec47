// KeldaL2::MulticastDataFactory: the data-factory plug-in of the forwarding library's multicast base on these
// chips.
//
// Role on the multicast road: the multicast base asks it for a hardware group per port bitmap and for a
// hardware multicast MAC entry per virtual group, and for the number of group ids. Every call builds a fresh
// object; a MAC entry made while the multicast side is starting is also recorded with the group manager as
// a starting entry.
//
// Borrows the common multicast data (`scmd`, a back-pointer neither counted nor released) through the
// narrow interface `CommonMulticastDataIf`, which the common multicast data implements: the factory reads
// only its group manager. Invariants: the factory keeps nothing it makes; it allocates no id.
#pragma once

#include <cstdint>

#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace KeldaL2 {

class KeldaL2McastHelper;

// What the data factory needs of the common multicast data: its group manager (null when it holds none).
class CommonMulticastDataIf {
 public:
  virtual ~CommonMulticastDataIf() = default;
  virtual KeldaL2McastHelper* mcastHelper() const = 0;
};

class MulticastDataFactory : public Ozo::MulticastDataFactory {
 public:
// The MAC entry's by-name face (the local kind ENTRY_OP): "virtualGroupIndex", then, optionally,
// "mcastHelper" (see byNameGetHardwareL2MulticastEntry).
#define QIT_STORE_ENTRY_OP(...)
#define QIT_CB_ENTRY_OP(...)
#define QIT_ACC_ENTRY_OP(...)
#define QIT_ROP_ENTRY_OP(name, Name) \
  case AttrId::name:                 \
    return byName##Name(qitOp, qitI, qitW);
#define KELDAL2_MULTICAST_DATA_FACTORY_ATTRS(A)                                               \
  A(INPUT, scmd, Scmd)                                                                        \
  A(NAMED_OP, getHardwareL2MulticastBitmap, GetHardwareL2MulticastBitmap, ("hardwareShadow"), \
    ::OzoTypes::Bitmap)                                                                       \
  A(ENTRY_OP, getHardwareL2MulticastEntry, GetHardwareL2MulticastEntry)                       \
  A(OPERATION, getBitmapInfoType, GetBitmapInfoType)                                          \
  A(OPERATION, getMaxL2MulticastGroups, GetMaxL2MulticastGroups)
  QIT_DECLARE(MulticastDataFactory, Ozo::MulticastDataFactory, "KeldaL2::MulticastDataFactory",
              KELDAL2_MULTICAST_DATA_FACTORY_ATTRS)
#undef KELDAL2_MULTICAST_DATA_FACTORY_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built through `multicastDataFactoryFactory` from a list of `name` and `scmd` (the common multicast data,
  // as the object or an interface bound to it; null for none).
  static Qit::Ptr<MulticastDataFactory> qitConstruct(Qit::GenericIf::List const& args);

  MulticastDataFactory(Qit::Name const& name, CommonMulticastDataIf* scmd);
  ~MulticastDataFactory() override;
  // "scmd"; every other id is the base's.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

  Qit::Name const& name() const { return name_; }
  CommonMulticastDataIf* scmd() const { return scmd_; }
  // A new hardware group for the bitmap, holding the common data's group manager of the moment.
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap> getHardwareL2MulticastBitmap(
      OzoTypes::Bitmap const& hardwareShadow) override;
  // A new hardware multicast MAC entry; recorded as a starting entry while the multicast side starts.
  Qit::Ptr<Ozo::HardwareL2MulticastEntry> getHardwareL2MulticastEntry(
      std::int64_t const& virtualGroupIndex, Ozo::MulticastHelper* mcastHelper) override;
  // By name, with the arguments "virtualGroupIndex" and, optionally, "mcastHelper" (the group manager, as the
  // object or an interface bound to it): left out, the common data's group manager is taken; a null one, or
  // none at all, is the type error naming "mcastHelper", before anything is built. The framework's errors
  // otherwise, as a named operation's.
  Qit::Ptr<Qit::GenericIf> byNameGetHardwareL2MulticastEntry(Qit::GenericIf::AttributeOp const& op,
                                                             Qit::GenericIf const* index,
                                                             Qit::GenericIf const* value);
  // Always 0.
  std::uint32_t getBitmapInfoType() const;
  // The process-wide number of group ids.
  std::uint32_t getMaxL2MulticastGroups() const;

 private:
  Qit::Name const name_;
  CommonMulticastDataIf* const scmd_;
};

Qit::Ptr<MulticastDataFactory> multicastDataFactoryFactory(Qit::Name const& name,
                                                           CommonMulticastDataIf* scmd);

}  // namespace KeldaL2
