/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "chip/KeldaL2VlanXlateDbgCtrl0.h"

namespace KeldaL2 {

template class EntryView<VlanXlateDbgCtrl0, VlanXlateDbgCtrl0Format>;

}  // namespace KeldaL2
