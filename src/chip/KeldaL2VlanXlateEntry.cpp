/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "chip/KeldaL2VlanXlateEntry.h"

namespace KeldaL2 {

template class EntryView<VlanXlateEntry, VlanXlateEntryFormat>;

}  // namespace KeldaL2
