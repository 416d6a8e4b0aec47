/*
 * Instantiates both view layers for the match data image, members without callers included.
 */
#include "chip/KeldaL2L2BulkMatchDataEntry.h"

namespace KeldaL2 {

template class EntryView<L2BulkMatchDataEntry, L2BulkMatchDataEntryFormat>;
template class L2BulkImageView<L2BulkMatchDataEntry, L2BulkMatchDataEntryFormat>;

}  // namespace KeldaL2
