// KeldaL2::MulticastCopyUpdater: this chip family's copy-to-CPU plug-in of the forwarding library's multicast
// base.
//
// Role on the multicast road: the multicast agent makes one when its mounts are complete, sets the base's
// `initialized` and hands it to the common multicast data. The base asks it to switch copying (or copying
// and dropping) of a kind of packet to the CPU on or off; on these chips multicast control packets reach the
// CPU through the chip's own trap configuration, so both requests are accepted and change nothing.
//
// Owns nothing beyond the base's attributes, which it does not touch. Invariant: no request changes any
// state of the object or of a chip. By name both requests are requests for a change all the same: a
// read-only interface refuses them.
#pragma once

#include "Ozo/OzoMulticastCopyUpdater.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class MulticastCopyUpdater : public Ozo::MulticastCopyUpdater {
 public:
#define KELDAL2_MULTICAST_COPY_UPDATER_ATTRS(A)                                                          \
  A(NAMED_OP_MODIFYING, updateCopyRequest, UpdateCopyRequest, ("enable", "pktType"), bool,               \
    ::Ozo::MulticastCopyUpdater::PacketType)                                                             \
  A(NAMED_OP_MODIFYING, updateCopyAndDropRequest, UpdateCopyAndDropRequest, ("enable", "pktType"), bool, \
    ::Ozo::MulticastCopyUpdater::PacketType)
  QIT_DECLARE(MulticastCopyUpdater, Ozo::MulticastCopyUpdater, "KeldaL2::MulticastCopyUpdater",
              KELDAL2_MULTICAST_COPY_UPDATER_ATTRS)
#undef KELDAL2_MULTICAST_COPY_UPDATER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list.
  static Qit::Ptr<MulticastCopyUpdater> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<MulticastCopyUpdater> MulticastCopyUpdaterIs();

  MulticastCopyUpdater() = default;
  ~MulticastCopyUpdater() override;

  // Both accept the request and do nothing.
  void updateCopyRequest(bool enable, PacketType pktType) override;
  void updateCopyAndDropRequest(bool enable, PacketType pktType) override;
};

Qit::Ptr<MulticastCopyUpdater> multicastCopyUpdaterFactory();

}  // namespace KeldaL2
