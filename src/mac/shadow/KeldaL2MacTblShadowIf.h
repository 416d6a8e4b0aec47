// KeldaL2::MacTblShadowIf: what the MAC table programmers and the MAC command queue need of the MAC table
// shadow (KeldaL2::MacTblShadow), the software copy of every chip module's MAC table.
//
// The MAC address state machine creates the shadow with the first chip module and hands it to every module
// programmer (counted, for the programmer's lifetime) and to its queue manager (through the helper). The
// road of a MAC command ends here: when every requested module has answered, the queue manager applies the
// modules that succeeded (`entryIs` for an add, `entryDel` for a delete); a flush command goes to `flush`,
// the shadow's background flush. The programmers report what an insert displaced (`entryReplaced`) and the
// end of a module's initial table read (`handleModuleInitialized`), size their bulk passes and hit-bit
// clearing by `macTblSize`, and the simulated programmers look the command's key up in the mounted record
// (`tbl`).
//
// The shadow implements this interface; nothing here owns or is owned by it.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2MacEntry.h"

namespace KeldaL2 {

class KeldaMacAddrCmd;

class MacTblShadowIf : public Qit::PtrInterface {
 public:
  // The number of entries of the chip MAC table.
  virtual std::uint32_t macTblSize() const = 0;
  // Bit n set while module n is inserted.
  virtual std::uint64_t modInserted() const = 0;
  // The mounted record whose collection `macEntry` holds the entries (null before it is mounted).
  virtual Qit::Ptr<MacAddrTblShadow> tbl() const = 0;

  // Applies a completed add command (types 0 and 1) for the modules of its `successBitmap`.
  virtual void entryIs(Qit::Ptr<KeldaMacAddrCmd> const& cmd) = 0;
  // Applies a completed delete command (type 2) for the modules of its `successBitmap`.
  virtual void entryDel(Qit::Ptr<KeldaMacAddrCmd> const& cmd) = 0;
  // An insert on module `modId` overwrote `entry` at table index `tblIndex`.
  virtual void entryReplaced(KeldaCentral::ModId modId, int tblIndex, MacEntry const& entry) = 0;
  // Whether `entryReplaced` reads the entry it is given (false: the caller may skip decoding it).
  virtual bool readsReplacedEntry() const { return true; }
  // Module `modId` has finished its initial table read.
  virtual void handleModuleInitialized(KeldaCentral::ModId modId) = 0;
  // The background flush of a flush command (types 3 to 8): 0 when its transaction is finished, 2 while
  // it is being worked on.
  virtual Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) = 0;

 protected:
  MacTblShadowIf() = default;
};

}  // namespace KeldaL2
