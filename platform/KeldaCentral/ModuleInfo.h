// The central chip library's description of one chip module, as the host hands it to the chip hooks.
//
// `modId()` names the module (0 to 63), `chipInfo` the chip (model and name), `runningGenId` the
// generation id of the module's current incarnation (it changes when the chip is replaced or reset, so a
// DMA shadow kept across an agent restart is trusted only while it matches). `switchId` is the module's
// switch-chip number, 1 upwards; a fabric chip carries 0 there (`isFabric()`). `coprocessor` names the
// S-channel coprocessors that reach the module; `chipName` the name the host gives the chip in its messages.
// `keldaIntfToPortId` and `keldaFabricIntfToPortId` map the module's front-panel and fabric interfaces to
// their chip ports (a module with no front-panel interface is a fabric chip to the multicast side).
// A value: copied, compared whole.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModId.h"
#include "Qit/Types.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

using CoprocessorId = std::uint32_t;

class ModuleInfo {
 public:
  ModuleInfo() = default;
  ModuleInfo(ModId modId, ChipInfo chipInfo, std::uint32_t runningGenId, std::uint32_t switchId)
      : chipInfo(std::move(chipInfo)), runningGenId(runningGenId), switchId(switchId), modId_(modId) {}

  ModId modId() const { return modId_; }
  void modIdIs(ModId m) { modId_ = m; }
  bool isFabric() const { return switchId == 0; }

  ChipInfo chipInfo;
  std::uint32_t runningGenId = 0;
  std::uint32_t switchId = 0;
  // The chip's name as the host reports it to people (logs).
  std::string chipName;
  // Coprocessor name to coprocessor id.
  std::map<Qit::String8, CoprocessorId> coprocessor;
  // Front-panel interface to its chip port, and fabric interface to its chip port.
  std::map<Nexo::IntfId, KeldaPortId> keldaIntfToPortId;
  std::map<Nexo::IntfId, KeldaPortId> keldaFabricIntfToPortId;

  friend bool operator==(ModuleInfo const&, ModuleInfo const&) = default;

 private:
  ModId modId_;
};

inline std::ostream& operator<<(std::ostream& os, ModuleInfo const& m) {
  return os << "module " << m.modId() << " " << m.chipInfo << " genId " << m.runningGenId
            << (m.isFabric() ? " fabric" : "");
}

}  // namespace KeldaCentral
