#include "mcast/KeldaL2McastCopyUpdater.h"

namespace KeldaL2 {

MulticastCopyUpdater::~MulticastCopyUpdater() = default;

Qit::Ptr<MulticastCopyUpdater> multicastCopyUpdaterFactory() { return new MulticastCopyUpdater(); }

Qit::Ptr<MulticastCopyUpdater> MulticastCopyUpdater::MulticastCopyUpdaterIs() {
  return multicastCopyUpdaterFactory();
}

Qit::Ptr<MulticastCopyUpdater> MulticastCopyUpdater::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MulticastCopyUpdater", 0);
  return multicastCopyUpdaterFactory();
}

void MulticastCopyUpdater::updateCopyRequest(bool, PacketType) {}

void MulticastCopyUpdater::updateCopyAndDropRequest(bool, PacketType) {}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastCopyUpdater, "KeldaL2::MulticastCopyUpdater",
                      "Ozo::MulticastCopyUpdater")
