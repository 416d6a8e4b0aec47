// The forwarding library's copy-to-CPU plug-in of its multicast base (stand-in).
//
// The multicast base asks the chip family's updater to switch the copying of one kind of packet to the CPU
// on or off, as a plain copy (`updateCopyRequest`) or as a copy with the packet dropped from forwarding
// (`updateCopyAndDropRequest`). The two collections record, per packet type name, what the base has asked
// for; `initialized` is set by the agent that made the updater. The chip family derives from it.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace Ozo {

class MulticastCopyUpdater : public Qit::PtrInterface {
 public:
#define OZO_MCAST_COPY_PACKET_TYPE(E) E(igmpPkt, 0) E(pimPkt, 1) E(linkLocalMcastPkt, 2) E(unknownMcastPkt, 3)
  QIT_NESTED_ENUM(PacketType, Qit::U32, "MulticastCopyUpdater::PacketType", OZO_MCAST_COPY_PACKET_TYPE)
#undef OZO_MCAST_COPY_PACKET_TYPE

#define OZO_MULTICAST_COPY_UPDATER_ATTRS(A)                                             \
  A(COLL, copyMulticastPkt, CopyMulticastPkt, ::Qit::HashMap, ::Qit::String8, bool)     \
  A(COLL, copyAndDropIgmpPkt, CopyAndDropIgmpPkt, ::Qit::HashMap, ::Qit::String8, bool) \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(MulticastCopyUpdater, Qit::PtrInterface, "Ozo::MulticastCopyUpdater",
              OZO_MULTICAST_COPY_UPDATER_ATTRS)
#undef OZO_MULTICAST_COPY_UPDATER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  MulticastCopyUpdater() = default;
  ~MulticastCopyUpdater() override = default;

  virtual void updateCopyRequest(bool enable, PacketType pktType) = 0;
  virtual void updateCopyAndDropRequest(bool enable, PacketType pktType) = 0;
};

}  // namespace Ozo
