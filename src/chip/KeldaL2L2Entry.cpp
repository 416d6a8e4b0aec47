/*
 * Instantiates the L2Entry base view whole, so unused members must compile too.
 */
#include "chip/KeldaL2L2Entry.h"

namespace KeldaL2 {

template class EntryView<L2Entry, L2EntryFormat>;

}  // namespace KeldaL2
