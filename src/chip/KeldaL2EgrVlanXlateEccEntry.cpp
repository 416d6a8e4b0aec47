/*
 * Defines the instantiation the header declares `extern`; without it, non-inlined base members
 * would fail to link.
 */
#include "chip/KeldaL2EgrVlanXlateEccEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVlanXlateEccEntry, EgrVlanXlateEccEntryFormat>;

}  // namespace KeldaL2
