/*
 * Emits the replace mask view's template members, base layer and by-id layer separately.
 */
#include "chip/KeldaL2L2BulkReplaceMaskEntry.h"

namespace KeldaL2 {

template class EntryView<L2BulkReplaceMaskEntry, L2BulkReplaceMaskEntryFormat>;
template class L2BulkImageView<L2BulkReplaceMaskEntry, L2BulkReplaceMaskEntryFormat>;

}  // namespace KeldaL2
