/*
 * Provides the instantiation that the bulk entry view's extern template declaration refers to.
 */
#include "chip/KeldaL2L2BulkEntry.h"

namespace KeldaL2 {

template class EntryView<L2BulkEntry, L2BulkEntryFormat>;

}  // namespace KeldaL2
