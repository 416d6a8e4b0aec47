// A command of the MAC programming queue with nothing but defaults, for the queue's own collections.
#pragma once

#include "Ozo/IndirectAccessMacCmd.h"

namespace OzoTest {

struct PlainMacCmd : Ozo::IndirectAccessMacCmd {
  PlainMacCmd()
      : IndirectAccessMacCmd(Ozo::macCmdAddUnicast, Ozo::MacEntryKey(), Nexo::IntfId(),
                             Bridging::EntryType(0), 0, 0) {}
};

}  // namespace OzoTest
