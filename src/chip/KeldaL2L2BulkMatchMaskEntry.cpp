/*
 * Defines the match mask view's template code that its header declares extern.
 */
#include "chip/KeldaL2L2BulkMatchMaskEntry.h"

namespace KeldaL2 {

template class EntryView<L2BulkMatchMaskEntry, L2BulkMatchMaskEntryFormat>;
template class L2BulkImageView<L2BulkMatchMaskEntry, L2BulkMatchMaskEntryFormat>;

}  // namespace KeldaL2
