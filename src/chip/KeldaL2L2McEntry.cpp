/*
 * Emits the multicast entry's view code through one explicit instantiation.
 */
#include "chip/KeldaL2L2McEntry.h"

namespace KeldaL2 {

template class EntryView<L2McEntry, L2McEntryFormat>;

}  // namespace KeldaL2
