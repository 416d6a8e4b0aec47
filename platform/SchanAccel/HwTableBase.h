// A hardware table shadow as the accelerator library sees it, and the hardware shadow that holds a set of
// them by name.
//
// HwTableBase is the root of every shadow table: a counted object with a name. Commands that write an
// entry of a table record the table (SchanCmdBase::tableIs), so that the table's bookkeeping can follow the
// command once the ring has run it. The central chip library adds the table's memory and entry state
// (KeldaCentral::HwTableBase).
//
// HwShadow owns its tables (counted) under their names and hands them out again by name; its tables are
// walked in the order they were added.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"

namespace SchanAccel {

class HwTableBase : public Qit::PtrInterface {
 public:
  Qit::String8 const& name() const { return name_; }

 protected:
  explicit HwTableBase(Qit::String8 name) : name_(std::move(name)) {}

 private:
  Qit::String8 name_;
};

class HwShadow : public Qit::PtrInterface {
 public:
  explicit HwShadow(Qit::Name name) : name_(std::move(name)) {}

  Qit::Name const& name() const { return name_; }
  // Adds a table under its own name (a table of that name already there is replaced in place).
  virtual void tableIs(Qit::Ptr<HwTableBase> const& table);
  // The table of a name, or null.
  Qit::Ptr<HwTableBase> table(Qit::String8 const& name) const;
  void tableDel(Qit::String8 const& name);
  std::uint32_t tables() const { return static_cast<std::uint32_t>(order_.size()); }
  // The tables in the order they were added.
  std::vector<Qit::Ptr<HwTableBase>> const& tableList() const { return order_; }

 private:
  Qit::Name name_;
  std::map<Qit::String8, Qit::Ptr<HwTableBase>> byName_;
  std::vector<Qit::Ptr<HwTableBase>> order_;
};

}  // namespace SchanAccel
