/*
 * Holds the replace data instantiations that users of the extern declarations link against.
 */
#include "chip/KeldaL2L2BulkReplaceDataEntry.h"

namespace KeldaL2 {

template class EntryView<L2BulkReplaceDataEntry, L2BulkReplaceDataEntryFormat>;
// This alone would not explicitly instantiate the members inherited from EntryView.
template class L2BulkImageView<L2BulkReplaceDataEntry, L2BulkReplaceDataEntryFormat>;

}  // namespace KeldaL2
