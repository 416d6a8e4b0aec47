// The host loads the plug-in by file: every symbol must resolve at load time, the frame's types are listed
// in ".qit.type" for the host to read before it loads, the exported factories are there to find, and each
// room has installed its factories in the sub-agents' slots.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"
#include "mcastagent/KeldaL2MlagHelperIf.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "unicast/KeldaL2UnicastManagers.h"

TEST(PluginLoad, theBuiltPluginLoadsWithEverySymbolResolved) {
  void* handle = dlopen(KELDAL2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // The exported factories (C++ names: the host's framework looks them up by their mangled form).
  EXPECT_NE(dlsym(handle, "_ZN7KeldaL219keldaL2AgentFactoryEN3Qit4NameE"), nullptr);
  EXPECT_NE(
      dlsym(handle,
            "_ZN7KeldaL222l2WupShutdownSmFactoryERKN3Qit3PtrIN9AgentBase12StagesHelperEEERKNS1_IKN3Wup11"
            "DebugConfigEEERKNS1_IN12KeldaCentral24FeatureAgentCommonSmDataEEE"),
      nullptr);
  EXPECT_EQ(dlclose(handle), 0);
}

TEST(PluginLoad, listsTheFrameTypesInItsTypeSection) {
  std::vector<std::string> const names = Qit::elfQitTypeNames(KELDAL2_PLUGIN_PATH);
  for (char const* t :
       {"KeldaL2::KeldaL2Agent", "KeldaL2::L2StagingSm", "KeldaL2::L2WupShutdownSm",
        "KeldaL2::L2xStagingConfig", "KeldaL2::L2mcStagingConfig", "KeldaL2::L2StagingStatus"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;
  }
}

// A slot left empty means its manager or machine is never made (the sub-agent only traces it).
TEST(PluginLoad, everyFactorySlotOfTheSubAgentsIsInstalled) {
  KeldaL2::UnicastManagerFactories const& m = KeldaL2::unicastManagerFactories();
  std::pair<char const*, bool> const managers[] = {{"vfi", bool(m.vfi)},
                                                   {"svp", bool(m.svp)},
                                                   {"vlanXlate", bool(m.vlanXlate)},
                                                   {"egrVlanXlate", bool(m.egrVlanXlate)},
                                                   {"vtap", bool(m.vtap)}};
  for (auto const& [name, installed] : managers) EXPECT_TRUE(installed) << name;
  KeldaL2::UnicastMachineFactories const& f = KeldaL2::unicastMachineFactories();
  std::pair<char const*, bool> const machines[] = {{"vlanHelper", bool(f.vlanHelper)},
                                                   {"switchIntf", bool(f.switchIntf)},
                                                   {"vlanMapping", bool(f.vlanMapping)},
                                                   {"flowVlanXlate", bool(f.flowVlanXlate)},
                                                   {"subIntfPortVT", bool(f.subIntfPortVT)},
                                                   {"subIntfOzoHelper", bool(f.subIntfOzoHelper)},
                                                   {"subIntf", bool(f.subIntf)},
                                                   {"helperVtep", bool(f.helperVtep)},
                                                   {"helperVni", bool(f.helperVni)},
                                                   {"nativeVlanList", bool(f.nativeVlanList)},
                                                   {"vxlanSwitchIntf", bool(f.vxlanSwitchIntf)},
                                                   {"vxlanHelperVni", bool(f.vxlanHelperVni)},
                                                   {"vxlanVtiStatus", bool(f.vxlanVtiStatus)},
                                                   {"vxlanL2", bool(f.vxlanL2)}};
  for (auto const& [name, installed] : machines) EXPECT_TRUE(installed) << name;
  EXPECT_TRUE(KeldaL2::mlagHelperFactory());
}
