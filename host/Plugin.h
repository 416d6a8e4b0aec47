// The plug-in as the host loads it: a shared library opened by file, whose framework types are listed in
// its ELF section ".qit.type".
//
// Role: `load(path)` reads the section from the file (Qit::elfQitTypeNames), opens the library with
// dlopen (which registers its types with the framework as its static records are made) and checks that
// every listed type now has a record in the type registry. The library stays loaded until the process ends:
// the entities made from it run its code. Loading the same file again returns the handle already open.
//
// A failure (the file is not a readable ELF library, dlopen refuses it) is returned as the text of what
// went wrong; nothing else of the host runs without a plug-in.
#pragma once

#include <string>
#include <vector>

namespace KeldaHost {

class Plugin {
 public:
  // Loads the library at `path`; false with `error()` set on failure.
  bool load(std::string const& path);

  std::string const& path() const { return path_; }
  // The file that runs once loaded (the loader's, made canonical); empty before.
  std::string const& runs() const { return runs_; }
  // The platform library this process runs on (the file holding its DMA memory service), canonical; empty
  // when it is linked into the program.
  static std::string platformLibrary();
  std::string const& error() const { return error_; }
  // The types the section lists, in section order, and those of them the registry has no record of.
  std::vector<std::string> const& typeNames() const { return typeNames_; }
  std::vector<std::string> const& unregistered() const { return unregistered_; }
  bool listsType(std::string const& name) const;
  // The type is listed and registered: entities of it can be made by name.
  bool canMake(std::string const& name) const;

 private:
  std::string path_;
  std::string runs_;
  std::string error_;
  std::vector<std::string> typeNames_;
  std::vector<std::string> unregistered_;
  void* handle_ = nullptr;
};

}  // namespace KeldaHost
