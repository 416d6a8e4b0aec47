#include "Plugin.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "DmaMem/DmaMem.h"
#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"

namespace KeldaHost {

namespace {

std::string canonical(std::string const& path) {
  std::error_code ec;
  std::filesystem::path const c = std::filesystem::canonical(path, ec);
  return ec ? path : c.string();
}

// The file behind a handle dlopen returned, as the loader's link map has it.
std::string fileOf(void* handle, std::string const& named) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return named;
  return canonical(map->l_name);
}

}  // namespace

std::string Plugin::platformLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&dmamem_alloc_func), &info) == 0 || !info.dli_fname) return {};
  return canonical(info.dli_fname);
}

bool Plugin::load(std::string const& path) {
  path_ = path;
  runs_.clear();
  error_.clear();
  typeNames_.clear();
  unregistered_.clear();
  try {
    typeNames_ = Qit::elfQitTypeNames(path);
  } catch (Qit::Exception const& e) {
    error_ = e.what();
    return false;
  }
  // Never closed: entities made from the library run its code until the process ends.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle_) {
    char const* why = dlerror();
    error_ = path + ": " + (why ? why : "cannot be loaded");
    return false;
  }
  // The file the loader mapped, which is not always the one named: a library of the same name already in
  // the process is taken instead of the file. Named so in every line that says which plug-in runs.
  runs_ = fileOf(handle_, path);
  for (auto const& name : typeNames_) {
    if (!Qit::QitType::type(name)) unregistered_.push_back(name);
  }
  return true;
}

bool Plugin::listsType(std::string const& name) const {
  return std::find(typeNames_.begin(), typeNames_.end(), name) != typeNames_.end();
}

bool Plugin::canMake(std::string const& name) const {
  return listsType(name) && Qit::QitType::type(name) != nullptr;
}

}  // namespace KeldaHost
