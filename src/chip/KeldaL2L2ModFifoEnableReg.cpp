/*
 * Emits the FIFO enable register's view code through one explicit instantiation.
 */
#include "chip/KeldaL2L2ModFifoEnableReg.h"

namespace KeldaL2 {

template class EntryView<L2ModFifoEnableReg, L2ModFifoEnableRegFormat>;

}  // namespace KeldaL2
