/*
 * Instantiates three source-hit views, one per format, since each format is a distinct type.
 */
#include "chip/KeldaL2L2HitSaOnly.h"

namespace KeldaL2 {

template class EntryView<L2HitSaOnly, L2HitSaOnlyFormat>;
template class EntryView<L2HitSaOnlyX, L2HitSaOnlyXFormat>;
template class EntryView<L2HitSaOnlyY, L2HitSaOnlyYFormat>;

}  // namespace KeldaL2
