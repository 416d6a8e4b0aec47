// keldal2-host: plays the host driver agent around the plug-in.
//
// The scenario player is not built yet. For now the host loads the plug-in by file, the way the real host
// does, and reports whether every symbol resolved; it plays no scenario.
#include <dlfcn.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string plugin = KELDAL2_DEFAULT_PLUGIN;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--plugin" && i + 1 < argc) plugin = argv[++i];
  }
  void* handle = dlopen(plugin.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    std::fprintf(stderr, "keldal2-host: cannot load %s: %s\n", plugin.c_str(), dlerror());
    return 1;
  }
  std::printf("keldal2-host: loaded %s\n", plugin.c_str());
  std::printf("keldal2-host: scenario playback is not built yet; nothing was played\n");
  dlclose(handle);
  return 0;
}
