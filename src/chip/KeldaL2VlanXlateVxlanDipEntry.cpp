/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"

namespace KeldaL2 {

template class EntryView<VlanXlateVxlanDipEntry, VlanXlateVxlanDipEntryFormat>;

}  // namespace KeldaL2
