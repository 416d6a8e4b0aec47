#include "AsicUtils/AsicBase.h"

#include "Qit/Assert.h"

namespace AsicUtils {

U32 AsicBase::sdkDefinedId() const {
  QIT_ASSERT(false);
  return 0;
}

int AsicBase::compareTo(void*, U16) const {
  QIT_ASSERT(0);
  return 0;
}

}  // namespace AsicUtils
