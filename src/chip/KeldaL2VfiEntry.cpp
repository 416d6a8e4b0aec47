/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "chip/KeldaL2VfiEntry.h"

namespace KeldaL2 {

template class EntryView<VfiEntry, VfiEntryFormat>;

}  // namespace KeldaL2
