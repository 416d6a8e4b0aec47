// KeldaL2::KeldaSchanMacProgrammerIf: what the MAC S-channel commands need of a module's MAC table
// programmer.
//
// The per-module MAC table programmer builds the L2 insert, delete and table-read commands of its module
// and receives their results. The commands reach it only through this interface, which the programmer
// derives from:
//   - the module's chip (`chipInfo`), which selects the catalogue record, the header layout and the key
//     type of every message;
//   - the L2 entry encoder (`populateL2Entry`, key and destination of an entry image) and the fields that
//     depend on the programmer's own module (`setEntryCommonFields`), or both at once (`fillL2Entry`, the
//     insert's entry), or those fields alone where both at once are the encoder's (`insertOwnBits`);
//   - the decoding of an entry the chip reports as replaced (`populateMacEntry`, with the programmer's
//     common chip data, VXLAN state and entry format version) and where it goes (`handleReplacedEntry`);
//   - the result of one command (`handleCmdResponse`: transaction id, table index, status 0 to 4);
//   - the clearing of table entries that a bulk read found damaged (`clearL2xEntries`);
//   - what a programmer whose chip and module never change keeps for the fill to read without a call
//     (`fillKept`).
//
// Commands hold the programmer through its completion anchor (KeldaL2/CompletionAnchor.h): they never own
// it, and a command answered after its programmer has gone drops the answer.
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "schan/KeldaL2CompletionAnchor.h"
#include "types/KeldaL2L2EntryFields.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

class KeldaSchanHverReader;  // schan/KeldaL2SchanMsg.h

class KeldaSchanMacProgrammerIf : public CompletionTarget<KeldaSchanMacProgrammerIf> {
 public:
  virtual ~KeldaSchanMacProgrammerIf() = default;

  // The module's chip; its chip model selects the catalogue.
  virtual KeldaCentral::ChipInfo const& chipInfo() const = 0;
  // The chip's S-channel header version as its attribute record holds it now (the record must exist); the
  // base reads the record (`keldaSchanHver`), a programmer keeps it found.
  virtual std::uint32_t schanHver() const;

  // Writes the key and the destination of an entry (`fields`) into an L2 entry image of `entryBytes` bytes.
  virtual void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                               L2EntryFields const& fields) const = 0;
  // Writes the fields of an entry image that depend on the programmer's module.
  virtual void setEntryCommonFields(int version, std::uint8_t* entry, int len, PortType portType,
                                    KeldaCentral::KeldaPortId const& sp,
                                    KeldaCentral::KeldaLag lag) const = 0;

  // The whole entry of an insert into an L2 entry image of `entryBytes` bytes, whose message header says
  // `dataBytes`: populateL2Entry of `fields`, then setEntryCommonFields over `dataBytes`. A programmer may
  // write both in one pass where that writes and traces the same.
  virtual void fillL2Entry(int chipModel, int version, std::uint8_t* entry, int entryBytes, int dataBytes,
                           L2EntryFields const& fields) const {
    populateL2Entry(chipModel, version, entry, entryBytes, fields);
    setEntryCommonFields(version, entry, dataBytes, fields.portType, fields.sp, fields.lag);
  }
  // Where this programmer's fillL2Entry of `fields` over a whole entry is the encoder's pack followed by
  // the bits of its module and writes no trace: those bits (the command may then write the whole request
  // in one pass). Unknown (the default): the command fills through fillL2Entry.
  virtual L2EntryOwnBits insertOwnBits(L2EntryFields const&) const { return L2EntryOwnBits::unknown(); }

  // The MAC entry an L2 entry image of `len` bytes describes, in the programmer's chip and format.
  virtual MacEntry populateMacEntry(std::uint8_t* entry, int len) const = 0;
  // An insert replaced `entry` at table index `tblIndex`.
  virtual void handleReplacedEntry(int tblIndex, MacEntry const& entry) = 0;
  // Whether decoding a replaced entry and handing it on can have an effect (false: the command skips both).
  virtual bool readsReplacedEntry() const { return true; }

  // The module's result for the MAC command `transactionId`.
  virtual void handleCmdResponse(std::uint64_t const& transactionId, std::uint32_t tblIndex,
                                 Ozo::MacProgramStatus status) = 0;

  // Writes zeros into `numEntries` entries of memory `memId` from `hashIndex` on; `immediate` sends the
  // write straight to the module's accelerator rather than behind the pending MAC commands.
  virtual void clearL2xEntries(std::uint32_t memId, std::uint32_t hashIndex, std::uint32_t numEntries,
                               bool immediate) = 0;

  // What the fill of a command written ahead reads of its programmer on every command, kept by a programmer
  // whose answers never change, so that the command reads it without a virtual call: its chip (chipInfo()),
  // the reader of its header version (schanHver()) and its module, whose bits insertOwnBits gives for every
  // destination but a trunk while no trace of the fill is on (moduleOwnBits). Such a programmer's
  // populateL2Entry is the encoder's. `chip` null (the default): the command asks the virtual functions.
  struct FillKept {
    KeldaCentral::ChipInfo const* chip = nullptr;
    KeldaSchanHverReader const* hver = nullptr;
    std::uint16_t module = 0;
  };
  FillKept const& fillKept() const { return fillKept_; }

 protected:
  KeldaSchanMacProgrammerIf() = default;
  void fillKeptIs(FillKept const& kept) { fillKept_ = kept; }

 private:
  FillKept fillKept_;
};

}  // namespace KeldaL2
