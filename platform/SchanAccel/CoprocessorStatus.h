// A set of coprocessors keyed by name.
//
// Accelerators keep two: the coprocessors registered with them (`coprocessorStatus`) and those of them
// that are attached (`attachedCoprocessor`). One watcher (the accelerator that owns the record) is told of
// every change of a name, so a coprocessor registered by a caller is looked at at once.
#pragma once

#include <cstdint>
#include <map>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"

namespace SchanAccel {

class CoprocessorStatus : public Qit::PtrInterface {
 public:
  class Watcher {
   public:
    virtual ~Watcher() = default;
    virtual void onCoprocessor(Qit::String8 const& name) = 0;
  };

  static Qit::Ptr<CoprocessorStatus> coprocessorStatusIs(Qit::Name const& name);

  Qit::Name const& name() const { return name_; }
  // The coprocessor of a name, or the empty value.
  Coprocessor coprocessor(Qit::String8 const& name) const;
  bool hasCoprocessor(Qit::String8 const& name) const { return coprocessors_.count(name) != 0; }
  void coprocessorIs(Coprocessor const& cop);
  void coprocessorDel(Qit::String8 const& name);
  std::uint32_t coprocessors() const { return static_cast<std::uint32_t>(coprocessors_.size()); }
  std::map<Qit::String8, Coprocessor> const& coprocessorMap() const { return coprocessors_; }

  void watcherIs(Watcher* watcher) { watcher_ = watcher; }

 private:
  explicit CoprocessorStatus(Qit::Name name) : name_(std::move(name)) {}
  Qit::Name name_;
  std::map<Qit::String8, Coprocessor> coprocessors_;
  Watcher* watcher_ = nullptr;
};

}  // namespace SchanAccel
