/*
 * Defines the type records of the copy-to-CPU updater and its packet types.
 */
#include "Ozo/OzoMulticastCopyUpdater.h"

QIT_DEFINE_ENUM_TYPE(Ozo::MulticastCopyUpdater::PacketType, "Ozo::MulticastCopyUpdater::PacketType", "")
QIT_DEFINE_PLAIN_TYPE(Ozo::MulticastCopyUpdater, "Ozo::MulticastCopyUpdater", "Qit::PtrInterface")
