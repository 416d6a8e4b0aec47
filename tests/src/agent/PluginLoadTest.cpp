// The host loads the plug-in by file: every symbol must resolve at load time, the frame's types are listed
// in ".qit.type" for the host to read before it loads, and the exported factories are there to find.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"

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
