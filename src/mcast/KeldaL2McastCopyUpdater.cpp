/*
 * Supplies a copy updater that accepts requests and leaves everything as it was. All three ways of
 * making one, by plain call, by `MulticastCopyUpdaterIs` or from a by-name argument list, end in
 * `multicastCopyUpdaterFactory`.
 */
#include "mcast/KeldaL2McastCopyUpdater.h"

namespace KeldaL2 {

MulticastCopyUpdater::~MulticastCopyUpdater() = default;

Qit::Ptr<MulticastCopyUpdater> multicastCopyUpdaterFactory() { return new MulticastCopyUpdater(); }

Qit::Ptr<MulticastCopyUpdater> MulticastCopyUpdater::MulticastCopyUpdaterIs() {
  return multicastCopyUpdaterFactory();
}

Qit::Ptr<MulticastCopyUpdater> MulticastCopyUpdater::qitConstruct(Qit::GenericIf::List const& args) {
  // The 0 is the number of arguments this type is declared to take; the list is used for nothing
  // else.
  Qit::Reflect::ListArgs const a(args, "MulticastCopyUpdater", 0);
  return multicastCopyUpdaterFactory();
}

void MulticastCopyUpdater::updateCopyRequest(bool, PacketType) {}

void MulticastCopyUpdater::updateCopyAndDropRequest(bool, PacketType) {}

}  // namespace KeldaL2

// Registered under its short name as well as its full one: tools name it either way.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastCopyUpdater, "KeldaL2::MulticastCopyUpdater",
                      "Ozo::MulticastCopyUpdater")
QIT_DEFINE_VALUE_TYPE(KeldaL2::MulticastCopyUpdater, "MulticastCopyUpdater", "Ozo::MulticastCopyUpdater")
