#include "AsicUtils/AsicBase.h"

#include "Qit/Assert.h"

namespace AsicUtils {

AsicBase::AsicBase(ChipType_ chipType, U8* buf, U32 len, bool existing, U8 variant, int)
    : buf_(buf),
      chipType_(static_cast<U8>(chipType)),
      existing_(existing),
      variant_(variant),
      len_(static_cast<U16>(len)) {}

AsicBase::~AsicBase() = default;

U32 AsicBase::sdkDefinedId() const {
  QIT_ASSERT(false);
  return 0;
}

int AsicBase::compareTo(void*, U16) const {
  QIT_ASSERT(0);
  return 0;
}

}  // namespace AsicUtils
