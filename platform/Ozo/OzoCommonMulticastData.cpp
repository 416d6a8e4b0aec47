/*
 * Builds, replaces and drops the multicast reactor, whose notifiee passes each MLAG interface port
 * change on to the group manager. OzoCommonMulticastData keeps one reactor at a time and reuses it
 * while its two inputs stay the same.
 */
#include "Ozo/OzoCommonMulticastData.h"

namespace Ozo {

class MulticastReactorSm::QitAcsd : public OzoCommonSmData::NotifieeConst {
 public:
  QitAcsd(Qit::Ptr<OzoCommonSmData const> const& acsd, MulticastReactorSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(acsd);
  }
  void onMlagIntfPort(Nexo::IntfId const& intf) override {
    // A reactor may be built without a group manager; changes are then dropped.
    if (owner_->mcastHelper())
      owner_->mcastHelper()->addOrRemoveMlagIntfPort(intf, notifier()->mlagIntfPort(intf));
  }

 private:
  // Plain pointer back to the owner, which holds this notifiee in acsdReactor_.
  MulticastReactorSm* owner_;
};

MulticastReactorSm::MulticastReactorSm(Qit::Ptr<OzoCommonSmData const> const& acsd,
                                       Qit::Ptr<MulticastHelper> const& helper)
    : acsd_(acsd), mcastHelper_(helper) {
  if (acsd_) acsdReactor_ = new QitAcsd(acsd_, this);
}

MulticastReactorSm::~MulticastReactorSm() {
  if (acsdReactor_) acsdReactor_->qitDoZombieReactors(true);
}

Qit::Ptr<MulticastReactorSm> OzoCommonMulticastData::mcastReactorSmDel() {
  // The local pointer keeps the old reactor alive for the caller after the attribute is cleared.
  Qit::Ptr<MulticastReactorSm> old = mcastReactorSm();
  if (old) mcastReactorSmIs(Qit::Ptr<MulticastReactorSm>());
  return old;
}

Qit::Ptr<MulticastReactorSm> OzoCommonMulticastData::mcastReactorSmIs(
    Qit::Ptr<OzoCommonSmData const> const& acsd, Qit::Ptr<MulticastHelper> const& helper) {
  Qit::Ptr<MulticastReactorSm> const& cur = mcastReactorSm();
  if (cur && cur->acsd() == acsd && cur->mcastHelper() == helper) return cur;
  mcastReactorSmIs(Qit::Ptr<MulticastReactorSm>(new MulticastReactorSm(acsd, helper)));
  return mcastReactorSm();
}

}  // namespace Ozo
