/*
 * Instantiates the egress VFI view's base code here, as the header's `extern template` requires.
 */
#include "chip/KeldaL2EgrVfiEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVfiEntry, EgrVfiEntryFormat>;

}  // namespace KeldaL2
