// Ozo::MlagStatusSm: the forwarding library's MLAG status machine, as far as it reaches a chip family's
// MLAG helper.
//
// Built over the MLAG status ("mlag/status"), the common data and the family's helper. It tells the helper
// the ports of the peer link (`Mlag::Status::peerLinkIntf`): a front-panel port is its own one port; a
// port-channel is its member ports (the common data's `lagToPort` list), each joined on its own, and a
// member added to or removed from that list joins or leaves as it comes and goes. A change of peer link
// leaves the old ports, then joins the new ones. It also tells the helper the ports of MLAG interfaces (the
// common data's `mlagIntfPort`: an entry set true drops peer-link floods on that port, one removed or set
// false stops it). At construction it replays what it finds, so a helper made after the records were
// written still hears all of it. Over the chip library's feature data it also watches the chip layer's
// modules (`modInfoCache`): the helper forgets a module's peer-link ports and MLAG ports when the module
// goes, so a module that comes back is handed each peer-link port and MLAG interface port on it again.
// `verifyIntfs()` hands the helper the library's view of every peer-link port and of every MLAG interface
// port (`verifyIntf`).
//
// Stand-in: the library's MLAG protocol and its states are not here. A hook that throws is traced
// ("OzoMlagStatusSm") and the machine goes on.
//
// `peerLinkHooksWithheldIs(true)` (process-wide, for a test bench that needs the helper not to hear the
// peer link, as a faulty library would leave it) makes every machine skip its join and leave calls while
// it keeps its own view; off by default.
//
// Holds counted references to its three inputs and its two reactors.
#pragma once

#include <set>
#include <vector>

#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoHelperMlag.h"
#include "Qit/Attributes.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Mlag.h"
#include "Records/Nexo.h"

namespace Ozo {

class MlagStatusSm : public Qit::PtrInterface {
 public:
#define OZO_MLAG_STATUS_SM_ATTRS(A)                                   \
  A(RO, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)     \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::Ozo::OzoCommonSmData const>)         \
  A(RO, mlagHelper, MlagHelper, ::Qit::Ptr<::OzoHelper::MlagHelper>)  \
  A(RO, peerLinkIntf, PeerLinkIntf, ::Nexo::IntfId, ::Nexo::IntfId()) \
  A(OPERATION, verifyIntfs, VerifyIntfs)
  QIT_DECLARE(MlagStatusSm, Qit::PtrInterface, "Ozo::MlagStatusSm", OZO_MLAG_STATUS_SM_ATTRS)
#undef OZO_MLAG_STATUS_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  static Qit::Ptr<MlagStatusSm> MlagStatusSmIs(Qit::Ptr<Mlag::Status const> const& mlagStatus,
                                               Qit::Ptr<OzoCommonSmData const> const& fcsd,
                                               Qit::Ptr<OzoHelper::MlagHelper> const& mlagHelper);
  ~MlagStatusSm() override;

  // The library's view of the peer link and of every MLAG interface port, handed to the helper.
  void verifyIntfs();
  // The ports the helper was told make up the peer link, in interface order.
  std::vector<Nexo::IntfId> peerLinkPorts() const { return {joined_.begin(), joined_.end()}; }

  static void peerLinkHooksWithheldIs(bool withheld);

 private:
  class StatusReactor;
  class DataReactor;
  class ModuleReactor;
  MlagStatusSm() = default;
  void reviewPeerLink();
  void reviewMlagIntfPort(Nexo::IntfId const& intf);
  void reviewModuleBack(std::uint32_t modId);
  // The ports of the peer link as the records give them now.
  std::set<Nexo::IntfId> wantedPeerLinkPorts() const;

  std::set<Nexo::IntfId> joined_;
  // Modules the chip layer removed while this machine ran, not yet back.
  std::set<std::uint32_t> gone_;
  Qit::Ptr<StatusReactor> statusReactor_;
  Qit::Ptr<DataReactor> dataReactor_;
  Qit::Ptr<ModuleReactor> moduleReactor_;
};

}  // namespace Ozo
