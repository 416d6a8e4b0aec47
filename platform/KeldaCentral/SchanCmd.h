// The central chip library's S-channel command base: an accelerator command that keeps what the chip
// answered.
//
// Beside the accelerator's command interface it records the answer's state through virtual setters:
// whether an answer arrived, its opcode, error bit and code, an error flag (set for an error answer or an
// error the ring reported) and the entry-header result the table code decides. By default an error the
// ring reports on the command only sets the error flag; read commands (ReadMemSchanCmd,
// ReadMemBulkSchanCmd) have recovery of their own. A command that writes a shadow table says what it
// writes (`tableWrite`), for the table's bookkeeping when its batch is finished.
#pragma once

#include <cstdint>

#include "SchanAccel/SchanCmd.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaCentral {

// Numbers of the host's accelerator instances (2 for the MAC rings, 5 for the command-ring tables, ...).
using AccelIndex = std::uint32_t;
// The result the table code gives an acknowledged entry write: 0 success, 1 retry, 2 ignore.
using EntryHdrResultType = std::uint32_t;

class SchanCmd : public SchanAccel::SchanCmd {
 public:
  bool responseReceived() const { return responseReceived_; }
  std::uint8_t opcode() const { return opcode_; }
  std::uint8_t ebit() const { return ebit_; }
  std::uint8_t ecode() const { return ecode_; }
  bool error() const { return error_; }
  EntryHdrResultType entryHdrResult() const { return entryHdrResult_; }

  virtual void responseReceivedIs(bool v) { responseReceived_ = v; }
  virtual void opcodeIs(std::uint8_t v) { opcode_ = v; }
  virtual void ebitIs(std::uint8_t v) { ebit_ = v; }
  virtual void ecodeIs(std::uint8_t v) { ecode_ = v; }
  virtual void errorIs(bool v) { error_ = v; }
  virtual void entryHdrResultIs(EntryHdrResultType v) { entryHdrResult_ = v; }

  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;

  // What the command writes of its shadow table (`table()`), so that the table can follow the command
  // once its batch is finished: nothing, one entry under a transaction id, or a bulk download of the
  // table to the chip of the mask; and the chips of the mask the ring reported the write failed on
  // (`handleError`), which did not take it.
  struct TableWrite {
    enum Kind : std::uint8_t { none, entry, bulk };
    Kind kind = none;
    std::uint32_t entryId = 0;
    std::uint64_t transactionId = 0;
    SchanAccel::Fapmask failed;
  };
  virtual TableWrite tableWrite() const { return {}; }

 protected:
  explicit SchanCmd(std::uint32_t hver = 0) : SchanAccel::SchanCmd(hver) {}
  // Records an answer header word; false when it is not `ackOpcode` with the error bit clear.
  bool ackIs(std::uint32_t word, std::uint32_t ackOpcode);

 private:
  bool responseReceived_ = false;
  std::uint8_t opcode_ = 0;
  std::uint8_t ebit_ = 0;
  std::uint8_t ecode_ = 0;
  bool error_ = false;
  EntryHdrResultType entryHdrResult_ = 0;
};

}  // namespace KeldaCentral
