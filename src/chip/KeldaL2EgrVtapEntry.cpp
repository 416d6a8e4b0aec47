/*
 * Instantiates the egress profile view's base, which the header declares extern.
 */
#include "chip/KeldaL2EgrVtapEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVtapEntry, EgrVtapEntryFormat>;

}  // namespace KeldaL2
