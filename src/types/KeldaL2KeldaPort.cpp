// The hardware form of an interface (see KeldaL2KeldaPort.h).
#include "types/KeldaL2KeldaPort.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Trace.h"
#include "common/KeldaL2ChipMode.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& portId,
                  KeldaCentral::KeldaLag& lag, KeldaCentral::FeatureAgentCommonSmData const& fcsd) {
  QTRACE(macTrace(), 8, "getKeldaPort IntfId " << intf);
  // Each failure traces its text and the interface; its ring-buffer record (written where it fails) has
  // its own text, with the interface's name as the argument.
  auto failed = [&](char const* text) {
    QTRACE(macTrace(), 8, text << intf);
    return false;
  };
  if (intf.empty()) {
    portType = PortType::dropPort;
    return true;
  }
  if (Nexo::PortChannelIntfId::isRecirc(intf)) {
    portType = PortType::recircPort;
    return true;
  }
  if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf)) {
    portType = PortType::vxlanPort;
    return true;
  }
  if (Nexo::FabricIntfId::isFabricIntfId(intf)) {
    portType = PortType::fabricPort;
    return true;
  }
  if (Nexo::CpuIntfId::isCpuIntfId(intf)) {
    portType = PortType::cpuPort;
    KeldaCentral::KeldaPortId const cpu = fcsd.keldaIntfToCpuPortId(intf);
    if (cpu.isNull()) {
      BLINKLOG(8, "keldaIntfToCpuPortId failed on intf: %s", intf.stringValue());
      return failed("keldaIntfToCpuPortId failed on intf: ");
    }
    portId = cpu;
    return true;
  }
  if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    if (!fcsd.keldaIntfToLagIteratorConst().isMemberOf(intf)) {
      BLINKLOG(8, "keldaIntfToLag failed on intf %s", intf.stringValue());
      return failed("keldaIntfToLag failed on intf: ");
    }
    if (vfiForwardingNow() && !fcsd.keldaIntfToVirtualPortNativeIteratorConst().isMemberOf(intf)) {
      BLINKLOG(8, "VP doesn't exist for intf: %s", intf.stringValue());
      return failed("VP doesn't exist for intf: ");
    }
    lag = fcsd.keldaIntfToLag(intf);
    if (!lag.isNull()) {
      portType = PortType::trunkPort;
      QTRACE(macTrace(), 8, "lag " << std::int32_t(lag));
      return true;
    }
    portType = PortType::fpPort;
    KeldaCentral::KeldaPortList const members = fcsd.keldaLagToPortId(intf);
    if (members.port.empty()) {
      BLINKLOG(8, "swLag failed on intf%s", intf.stringValue());
      return failed("swLag failed on intf: ");
    }
    portId.module = members.port.front().module;
    portId.port = members.port.front().port;
    QTRACE(macTrace(), 8, "software lag : port " << portId.port << " mod " << portId.module);
    return true;
  }
  KeldaCentral::KeldaPortId const port = fcsd.keldaIntfToPortId(intf);
  portType = PortType::fpPort;
  if (port.isNull()) {
    BLINKLOG(8, "keldaIntfToPortId failed on intf: %s", intf.stringValue());
    return failed("keldaIntfToPortId failed on intf: ");
  }
  portId = port;
  QTRACE(macTrace(), 8, "port " << portId.port << " mod " << portId.module);
  return true;
}

}  // namespace KeldaL2
