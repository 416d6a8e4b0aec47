// The chip library's S-channel accelerator machine for one chip module: one command ring serving the
// module's coprocessor.
//
// Built from the module's information, its coprocessor, the accelerator index and a name prefix, which it
// keeps as given (`prefix()`); the ring and its records are named after the prefix and the module
// ("KeldaL2-mact-3"), so that every module's ring has a name of its own. The coprocessor
// is registered at once and becomes attached once initializeCmdRing() has run and the module's chip is
// attached (SchanAccelSmCore). Batches for the module go to the coprocessor's chips by their commands'
// masks; the system builds them with `cop().fapmask()`.
#pragma once

#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SchanAccelSmCore.h"
#include "SchanAccel/Coprocessor.h"

namespace KeldaCentral {

class SchanAccelSmBase : public SchanAccelSmCore {
 public:
  ModuleInfo const& moduleInfo() const { return moduleInfo_; }
  ModId modId() const { return moduleInfo_.modId(); }
  SchanAccel::Coprocessor const& cop() const { return cop_; }
  Qit::String8 const& prefix() const { return prefix_; }

 protected:
  SchanAccelSmBase(ModuleInfo const& moduleInfo, SchanAccel::Coprocessor const& cop, AccelIndex accelIndex,
                   Qit::String8 const& prefix)
      : SchanAccelSmCore(Qit::Name(prefix + "-" + moduleInfo.modId().stringValue()), accelIndex),
        prefix_(prefix),
        moduleInfo_(moduleInfo),
        cop_(cop) {
    coprocessorStatus()->coprocessorIs(cop_);
  }

 private:
  Qit::String8 prefix_;
  ModuleInfo moduleInfo_;
  SchanAccel::Coprocessor cop_;
};

}  // namespace KeldaCentral
