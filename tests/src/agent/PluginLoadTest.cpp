// The host loads the plug-in by file: every symbol must resolve at load time.
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(PluginLoad, theBuiltPluginLoadsWithEverySymbolResolved) {
  void* handle = dlopen(KELDAL2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_EQ(dlclose(handle), 0);
}
