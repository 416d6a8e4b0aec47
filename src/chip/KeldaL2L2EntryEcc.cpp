/*
 * Compiles the ECC entry view's shared accessor code for its one-column format.
 */
#include "chip/KeldaL2L2EntryEcc.h"

namespace KeldaL2 {

template class EntryView<L2EntryEcc, L2EntryEccFormat>;

}  // namespace KeldaL2
