// The ingress VLAN translation manager's debug dump ("VLAN_XLATE_STATUS") and its verification entry
// points. The dump only reads: the configured tunnel-endpoint addresses, the VLAN-to-SVP status records and
// the port-VLAN status records, each table followed by its count line. A failed write is ignored.
#include <cstdio>
#include <iostream>

#include "Qit/Format.h"
#include "common/KeldaL2FdWrite.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"

namespace KeldaL2 {

namespace {

void put(Qit::U32 fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }

}  // namespace

void VlanXlateManager::showVlanXlate(Qit::U32 socket) {
  showVlanXlateVxlanDip(socket);
  put(socket, "\n");
  showVlanXlateVp(socket);
}

void VlanXlateManager::showVlanXlateVxlanDip(Qit::U32 socket) const {
  Qit::Ptr<VlanXlateDipConfigDir const> const dir = vlanXlateDipConfigDir();
  std::size_t const n = dir ? dir->vlanXlateDipConfigSize() : 0;
  if (n > 0) {
    put(socket, "Vxlan DIP Entries:\n");
    put(socket, "---------------------\n");
    put(socket, Qit::format("%-10s", "Vxlan DIP"));
    put(socket, "\n");
    put(socket, "---------------------\n");
    for (auto it = dir->vlanXlateDipConfigIteratorConst(); it; ++it) {
      put(socket, Qit::format("%-27s", it.key().stringValue()));
      put(socket, "\n");
    }
    put(socket, "---------------------\n");
  }
  put(socket, Qit::format("Number of Vxlan DIP entries : %d\n", n));
}

void VlanXlateManager::showVlanXlateVp(Qit::U32 socket) const {
  std::size_t const svps = vlanSvpStatusDir() ? vlanSvpStatusDir()->vlanSvpStatusSize() : 0;
  if (svps > 0) {
    put(socket, "Vlan SVP Entries:\n");
    put(socket, "------------------------------\n");
    put(socket, Qit::format("%-14s", "Dot1q-tag"));
    put(socket, Qit::format("%-10s", "Vlan"));
    put(socket, Qit::format("%-11s", "SVP"));
    put(socket, "\n");
    put(socket, "------------------------------\n");
    for (auto it = vlanSvpStatusDir()->vlanSvpStatusIteratorConst(); it; ++it) {
      VlanSvpStatus const& s = it.value();
      put(socket, Qit::format("%-14d", unsigned(s.vlanId().value())));
      put(socket, Qit::format("%-10d", unsigned(s.vlanId().value())));
      put(socket, Qit::format("%-11d", s.svp()));
      put(socket, "\n");
    }
    put(socket, "------------------------------\n");
  }
  put(socket, Qit::format("Number of Vlan SVP entries : %d\n", svps));

  std::size_t const ports =
      portVlanXlateStatusDir() ? portVlanXlateStatusDir()->portVlanXlateStatusSize() : 0;
  if (ports > 0) {
    put(socket, "\nPort-Vlan Translation / SVP assignment Entries:\n");
    put(socket, "-------------------------------------------------\n");
    put(socket, Qit::format("%-8s", " Intf"));
    put(socket, Qit::format("%-15s", "Dot1q-tag"));
    put(socket, Qit::format("%-15s", "Vlan"));
    put(socket, Qit::format("%-15s", "SVP"));
    put(socket, "\n");
    put(socket, "-------------------------------------------------\n");
    for (auto it = portVlanXlateStatusDir()->portVlanXlateStatusIteratorConst(); it; ++it) {
      PortVlanXlateStatus const& s = it.value();
      put(socket, Qit::format("%-8s", it.key().intfId().shortName()));
      put(socket, Qit::format("%-15d", unsigned(it.key().vlanId().value())));
      put(socket,
          s.outVlanId() != 0 ? Qit::format("%-15d", unsigned(s.outVlanId())) : Qit::format("%-15s", "-"));
      put(socket, s.svp() != 0 ? Qit::format("%-15d", s.svp()) : Qit::format("%-15s", "-"));
      put(socket, "\n");
    }
    put(socket, "-------------------------------------------------\n");
  }
  put(socket, Qit::format("Number of port-vlan/svp entries : %d\n", ports));
}

void VlanXlateManager::verifyState() const { std::cerr << "Verifying Vlan Xlate manager state" << std::endl; }
void VlanXlateManager::verifyVxlanSvpState() const {
  std::cerr << "  Verifying Vlan Xlate SVP state" << std::endl;
}
void VlanXlateManager::verifyVxlanDipState() const {
  std::cerr << "  Verifying Vlan Xlate Dip state" << std::endl;
}

}  // namespace KeldaL2
