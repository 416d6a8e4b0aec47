/*
 * Mirrors VLAN statuses from the forwarding status into the reflected one: a full walk at
 * construction, then one VLAN per notification.
 */
#include "Ozo/OzoIgmpSnooping.h"

QIT_DEFINE_TYPE(Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status,
                "Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status")
QIT_DEFINE_NEW_ENTITY(Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status)
QIT_DEFINE_PLAIN_TYPE(Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm,
                      "Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ozo::MulticastSm, "Ozo::MulticastSm", "Qit::PtrInterface")

namespace Ozo::IgmpSnoopingPrivateVlanReflectorLib {

class LibSm::Reactor : public Bridging::IgmpSnooping::Status::NotifieeConst {
 public:
  Reactor(Qit::Ptr<Bridging::IgmpSnooping::Status const> const& in, LibSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(in);
  }
  void onVlanStatus(Bridging::VlanId vlanId) override {
    if (owner_) owner_->reflect(vlanId);
  }
  // Called by ~LibSm, so a reactor still referenced elsewhere ignores later notifications instead
  // of calling a destroyed machine.
  void ownerDel() { owner_ = nullptr; }

 private:
  LibSm* owner_;
};

LibSm::LibSm(Qit::Ptr<PrivateVlanLib::LibState> const& state,
             Qit::Ptr<Bridging::IgmpSnooping::Status const> const& in, Qit::Ptr<Status> const& out) {
  privateVlanLibStateIs(state);
  statusInIs(in);
  statusIs(out);
  // With either status null the inputs are kept but nothing is followed, and reactor_ stays null.
  if (!in || !out) return;
  reactor_ = new Reactor(in, this);
  for (auto it = in->vlanStatusIteratorConst(); it; ++it) reflect(it.key());
}

LibSm::~LibSm() {
  if (reactor_) reactor_->ownerDel();
}

// Reads both attributes on each call, so clearing either one stops the copying.
void LibSm::reflect(Bridging::VlanId vlanId) {
  if (!statusIn() || !status()) return;
  status()->vlanStatusIs(vlanId, statusIn()->vlanStatus(vlanId));
}

}  // namespace Ozo::IgmpSnoopingPrivateVlanReflectorLib
