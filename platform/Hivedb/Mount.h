// One mount declared to the state database: a path, the name of the type mounted there and the mount mode
// ("r", "w", "rc", "ri", "cw", "wcf", ...). The mode letters are the database's; agents pass them as they
// stand. A path may be a pattern with '*' in it; a pattern names no single entity and creates none.
#pragma once

#include <ostream>

#include "Qit/Enum.h"
#include "Qit/Types.h"

namespace Hivedb {

// The outcome of a mount group.
#define HIVEDB_MOUNT_STATUSES(E) E(mountSuccess_, 0) E(mountInProgress_, 1) E(mountFailure_, 2)
QIT_ENUM(MountStatus, Qit::U32, "MountStatus", HIVEDB_MOUNT_STATUSES)
#undef HIVEDB_MOUNT_STATUSES

class Mount {
 public:
  Mount() = default;
  Mount(Qit::String8 path, Qit::String8 type, Qit::String8 mode)
      : path_(std::move(path)), type_(std::move(type)), mode_(std::move(mode)) {}

  Qit::String8 const& path() const { return path_; }
  Qit::String8 const& type() const { return type_; }
  Qit::String8 const& mode() const { return mode_; }
  bool isPattern() const { return path_.find('*') != Qit::String8::npos; }

  friend bool operator==(Mount const&, Mount const&) = default;

 private:
  Qit::String8 path_;
  Qit::String8 type_;
  Qit::String8 mode_;
};

inline std::ostream& operator<<(std::ostream& os, Mount const& m) {
  return os << m.path() << " (" << m.type() << ", \"" << m.mode() << "\")";
}

}  // namespace Hivedb
