// The egress VLAN translation manager's debug dump ("EGR_VLAN_XLATE_STATUS") and its verification entry
// points. The dump only reads: the requested VFI-to-VNI mappings, then the port-VLAN and the DVP-VLAN status
// records, each table followed by its count line. A failed write is ignored.
#include <iostream>

#include "Qit/Format.h"
#include "common/KeldaL2FdWrite.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManagerReactors.h"

namespace KeldaL2 {

namespace {

void put(Qit::U32 fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }

}  // namespace

void EgrVlanXlateManager::showEgrVlanXlate(Qit::U32 socket) {
  showEgrVlanXlateVxlanVfi(socket);
  put(socket, "\n");
  showEgrVlanXlateTag(socket);
}

void EgrVlanXlateManager::showEgrVlanXlateVxlanVfi(Qit::U32 socket) const {
  Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir const> const dir = egrVlanXlateVfiConfigDir();
  std::size_t const n = dir ? dir->egrVlanXlateVxlanVfiConfigSize() : 0;
  if (n > 0) {
    put(socket, "\nVlan to VNI Mapping Entries:\n");
    put(socket, "----------------\n");
    put(socket, Qit::format("%4s", "Vlan"));
    put(socket, Qit::format("%10s", "VNI"));
    put(socket, "\n");
    put(socket, "----------------\n");
    for (auto it = dir->egrVlanXlateVxlanVfiConfigIteratorConst(); it; ++it) {
      put(socket, Qit::format("%4d", it.value().vfi()));
      put(socket, Qit::format("%10d", it.value().vni().value()));
      put(socket, "\n");
    }
    put(socket, "----------------\n");
  }
  put(socket, Qit::format("Number of Vlan to VNI mapping entries : %d\n", n));
}

void EgrVlanXlateManager::showEgrVlanXlateTag(Qit::U32 socket) const {
  std::size_t const ports =
      egrPortVlanXlateStatusDir() ? egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusSize() : 0;
  if (ports > 0) {
    put(socket, "Egress Port-Vlan Translation Entries:\n");
    put(socket, "----------------------------------\n");
    put(socket, Qit::format("%-8s", "Intf"));
    put(socket, Qit::format("%-15s", "Vlan"));
    put(socket, Qit::format("%-15s", "Dot1q-tag"));
    put(socket, "\n");
    put(socket, "----------------------------------\n");
    for (auto it = egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIteratorConst(); it; ++it) {
      put(socket, Qit::format("%-8s", it.key().intfId().shortName()));
      put(socket, Qit::format("%-15d", unsigned(it.key().vlanId().value())));
      put(socket, Qit::format("%-15d", unsigned(it.value().outVlanId())));
      put(socket, "\n");
    }
    put(socket, "----------------------------------\n");
  }
  put(socket, Qit::format("Number of egress port vlan translation entries : %d\n", ports));

  std::size_t const dvps =
      egrVxlanVlanXlateStatusDir() ? egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusSize() : 0;
  if (dvps > 0) {
    put(socket, "\nEgress DVP-Vlan Translation Entries:\n");
    put(socket, "-------------------------------------------------\n");
    put(socket, Qit::format("%-8s", "DVP"));
    put(socket, Qit::format("%-15s", "Vlan"));
    put(socket, Qit::format("%-15s", "Intf"));
    put(socket, Qit::format("%-15s", "Dot1q-tag"));
    put(socket, "\n");
    put(socket, "-------------------------------------------------\n");
    for (auto it = egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusIteratorConst(); it; ++it) {
      put(socket, Qit::format("%-8d", it.value().svp()));
      put(socket, Qit::format("%-15d", unsigned(it.key().vlanId().value())));
      put(socket, Qit::format("%-15s", it.key().intfId().shortName()));
      put(socket, Qit::format("%-15d", unsigned(it.value().outVlanId())));
      put(socket, "\n");
    }
    put(socket, "-------------------------------------------------\n");
  }
  put(socket, Qit::format("Number egress DVP-Vlan translation entries : %d\n", dvps));
}

void EgrVlanXlateManager::verifyState() const {
  std::cerr << "Verifying Egr Vlan Xlate manager state" << std::endl;
  verifyVxlanVfiState();
}

void EgrVlanXlateManager::verifyVxlanVfiState() const {
  std::cerr << "  Verifying Egr VFI->VNI state" << std::endl;
}

}  // namespace KeldaL2
