/*
 * Instantiates the destination-hit base views; the shared field list still yields three separate
 * classes.
 */
#include "chip/KeldaL2L2HitdaOnly.h"

namespace KeldaL2 {

template class EntryView<L2HitdaOnly, L2HitdaOnlyFormat>;
template class EntryView<L2HitdaOnlyX, L2HitdaOnlyXFormat>;
template class EntryView<L2HitdaOnlyY, L2HitdaOnlyYFormat>;

}  // namespace KeldaL2
