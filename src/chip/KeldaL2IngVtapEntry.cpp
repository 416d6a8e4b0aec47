/*
 * Explicitly instantiates the ingress profile view's base for its format.
 */
#include "chip/KeldaL2IngVtapEntry.h"

namespace KeldaL2 {

template class EntryView<IngVtapEntry, IngVtapEntryFormat>;

}  // namespace KeldaL2
