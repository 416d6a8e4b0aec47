/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "chip/KeldaL2VlanXlateEccEntry.h"

namespace KeldaL2 {

template class EntryView<VlanXlateEccEntry, VlanXlateEccEntryFormat>;

}  // namespace KeldaL2
