/*
 * Provides the instantiation that the register view's extern template declaration refers to.
 */
#include "chip/KeldaL2L2BulkControlReg.h"

namespace KeldaL2 {

template class EntryView<L2BulkControlReg, L2BulkControlRegFormat>;

}  // namespace KeldaL2
