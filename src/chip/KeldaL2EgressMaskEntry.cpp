/*
 * Instantiates the egress mask view's base, which the header declares extern.
 */
#include "chip/KeldaL2EgressMaskEntry.h"

namespace KeldaL2 {

template class EntryView<EgressMaskEntry, EgressMaskEntryFormat>;

}  // namespace KeldaL2
