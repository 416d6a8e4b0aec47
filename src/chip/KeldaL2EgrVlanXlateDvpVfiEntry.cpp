/*
 * Emits the base-class code that the header's `extern template` stops including units from
 * instantiating implicitly.
 */
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVlanXlateDvpVfiEntry, EgrVlanXlateDvpVfiEntryFormat>;

}  // namespace KeldaL2
