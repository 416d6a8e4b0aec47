// The sibling library's pruning machine, as far as a chip family's group manager uses it.
//
// `getPrunedBitmap` gives one module's share of a switch-wide group bitmap: the unit bitmap at the bitmap
// index the mapper gave the module (empty for a module without one). The real machine also prunes ports by
// the switch's topology; this host has one stage of chips, so the unit is the share.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/PtrInterface.h"

namespace KeldaCommon {

class KeldaPruningSm : public Qit::PtrInterface {
 public:
  virtual ~KeldaPruningSm() = default;
  virtual Kest::PerUnitBitmap getPrunedBitmap(
      OzoTypes::Bitmap bitmap, KeldaCentral::ModId modId, bool fabric,
      Qit::Ptr<OzoTypes::IntfToBitmapPosition const> const& mapper) const {
    (void)fabric;
    if (!mapper) return {};
    auto const index = mapper->unitIdToBmpIndex(modId);
    return index ? bitmap.unit(*index) : Kest::PerUnitBitmap{};
  }
};

}  // namespace KeldaCommon
