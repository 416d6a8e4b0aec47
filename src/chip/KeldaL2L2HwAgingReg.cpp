/*
 * Emits the aging register's view code through one explicit instantiation.
 */
#include "chip/KeldaL2L2HwAgingReg.h"

namespace KeldaL2 {

template class EntryView<L2HwAgingReg, L2HwAgingRegFormat>;

}  // namespace KeldaL2
