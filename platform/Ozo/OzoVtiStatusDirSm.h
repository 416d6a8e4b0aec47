// The forwarding library's VXLAN tunnel-interface status machine base (`Ozo::VXLAN::VtiStatusDirSm`).
//
// It watches the VTI status directory and, once initialized (`initializedIs(true)`), hands each VTI's values
// to the chip side's five hooks: the UDP destination port, the local and the anygate VTEP address (0.0.0.0
// clears one), every decapsulation group added or withdrawn (never a reserved group), and `doCleanup` when a
// VTI's status goes. Initializing replays every VTI present; a VTI status changed later calls the hooks of
// the values that changed. Everything runs synchronously from the records' notifications, on the host's
// event loop.
//
// Owns one reactor on the directory and one per VTI status; each holds a plain back pointer, cleared when
// the machine goes.
#pragma once

#include <map>
#include <set>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "Records/Nexo.h"
#include "Records/VxlanVti.h"

namespace Ozo::VXLAN {

class VtiStatusDirSm : public Qit::PtrInterface {
 public:
  VtiStatusDirSm(Qit::String8 const& name, Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir);
  ~VtiStatusDirSm() override;

  Qit::String8 const& name() const { return name_; }
  Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir() const { return vtiStatusDir_; }
  bool initialized() const { return initialized_; }
  // true starts the hooks (every VTI present is replayed); false stops them.
  void initializedIs(bool initialized);

  virtual void doSetupVxlanDestUdpPort(Nexo::IntfId const& vtiIntfId, Nexo::UdpPort udpPort) = 0;
  virtual void doSetupVxlanSrcAddr(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr srcAddr) = 0;
  virtual void doSetupMcastGrpDecap(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr mcastGrp) = 0;
  virtual void doSetupVxlanAnygateVtepAddr(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr anygateVtepAddr) = 0;
  virtual void doCleanup(Nexo::IntfId const& vtiIntfId) = 0;

  void qitDoZombieReactors(bool zombie) override;

 private:
  class DirReactor;
  class VtiReactor;
  // The directory's entry of `intf` changed: follow a new or replaced status, clean up a removed one.
  void handleVti(Nexo::IntfId const& intf);
  // Hands every value of the status to the hooks.
  void applyVti(Vxlan::VtiStatus const& status);
  void handleGroup(Nexo::IntfId const& intf, Nexo::IpAddr group);

  Qit::String8 name_;
  Qit::Ptr<Vxlan::VtiStatusDir const> vtiStatusDir_;
  Qit::Ptr<DirReactor> dirReactor_;
  std::map<Nexo::IntfId, Qit::Ptr<VtiReactor>> vti_;
  // The groups announced per VTI, so that a withdrawn one is announced too.
  std::map<Nexo::IntfId, std::set<Nexo::IpAddr>> groups_;
  bool initialized_ = false;
};

}  // namespace Ozo::VXLAN
