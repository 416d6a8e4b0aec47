// Quill::Table: the base of every shared-memory table type (KeldaL2::McastMacAddrStatus,
// Quill::Bridging::Status, KeldaL2::MacAddrTblShadow, the layer-2 RIB host tables, ...).
//
// A table is a framework entity whose collections are Quill::QuillMap. The mount gives each named
// collection its capacity (`collectionCapacityIs`, which a table type forwards to its maps and the base
// records). Readers that catch Kimbo::CorruptionDetectedException report it with `corruptionDetected(msg)`:
// the stand-in counts and keeps the reports (on shared memory the library would rebuild the table).
#pragma once

#include <map>
#include <vector>

#include "Qit/Entity.h"
#include "Qit/Types.h"

namespace Quill {

class Table : public Qit::Entity {
 public:
  void corruptionDetected(Qit::String8 const& msg);
  std::vector<Qit::String8> const& corruptionsDetected() const { return corruptions_; }

  // Sets the capacity of the named collection; a table type forwards it to its map and calls the base.
  virtual void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) { capacity_[name] = size; }
  // The capacity a mount gave the named collection (0: none given).
  Qit::U32 collectionCapacity(Qit::String8 const& name) const;

 protected:
  explicit Table(Qit::Name const& name) : Qit::Entity(name) {}

 private:
  std::vector<Qit::String8> corruptions_;
  std::map<Qit::String8, Qit::U32> capacity_;
};

}  // namespace Quill
