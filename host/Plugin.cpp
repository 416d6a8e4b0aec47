#include "Plugin.h"

#include <dlfcn.h>

#include <algorithm>

#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"

namespace KeldaHost {

bool Plugin::load(std::string const& path) {
  path_ = path;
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
