/*
 * Holds the one armed corruption shared by all tables of the process, and each table's own
 * corruption reports and recorded capacities.
 */
#include "Quill/QuillTable.h"

#include "Qit/Trace.h"
#include "Quill/QuillMap.h"

namespace Quill {
namespace {
std::string& armed() {
  static std::string* msg = new std::string;
  return *msg;
}
bool& isArmed() {
  static bool armedFlag = false;
  return armedFlag;
}
}  // namespace

void corruptionOnNextReadIs(std::string const& msg) {
  armed() = msg;
  isArmed() = true;
}

void checkCorruption() {
  if (!isArmed()) return;
  // Disarmed before the throw, so that one arming fails a single read and the reader can go on
  // afterwards.
  isArmed() = false;
  throw Kimbo::CorruptionDetectedException(armed());
}

void Table::corruptionDetected(Qit::String8 const& msg) {
  QTRACE(Qit::TraceHandle::handle("Quill"), 0, name() << " corruption detected: " << msg);
  corruptions_.push_back(msg);
}

Qit::U32 Table::collectionCapacity(Qit::String8 const& name) const {
  auto it = capacity_.find(name);
  return it == capacity_.end() ? 0 : it->second;
}

}  // namespace Quill
