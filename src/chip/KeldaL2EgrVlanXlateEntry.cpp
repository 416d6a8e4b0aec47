/*
 * Holds the one explicit instantiation that the header's extern template declaration refers to.
 */
#include "chip/KeldaL2EgrVlanXlateEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVlanXlateEntry, EgrVlanXlateEntryFormat>;

}  // namespace KeldaL2
