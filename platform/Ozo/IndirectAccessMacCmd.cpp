/*
 * Gives MAC command types, statuses and keys their text forms, and defines the process-wide
 * failure count. The stream and quoted forms of both enums build on stringValue, so they share one
 * spelling.
 */
#include "Ozo/IndirectAccessMacCmd.h"

#include <array>

#include "Ozo/OzoNames.h"

namespace Ozo {

namespace {
// In enumerator order: position 6, macCmdFlushVlanLag, is value 6.
constexpr std::array<char const*, 9> kCmdTypeNames = {
    "macCmdAddUnicast", "macCmdAddMulticast", "macCmdDelete",   "macCmdFlushVlanPort", "macCmdFlushPort",
    "macCmdFlushVlan",  "macCmdFlushVlanLag", "macCmdFlushLag", "macCmdFlushAll"};
// Covers values 0 to 4; macProgramInProgress is 5 and has no entry.
constexpr std::array<char const*, 5> kStatusNames = {"macProgramSuccess", "macProgramParityError",
                                                     "macProgramBusy", "macProgramTableFull",
                                                     "macProgramFailed"};
}  // namespace

// Shared by all commands; relaxed updates lose no increment but order no other memory.
std::atomic<std::uint64_t> IndirectAccessMacCmd::failureStatusStores_{0};

std::string stringValue(IndirectAccessMacCmdType v) {
  return names::nameOf(kCmdTypeNames, "IndirectAccessMacCmdType", v);
}
std::string stringValue(MacProgramStatus v) { return names::nameOf(kStatusNames, "MacProgramStatus", v); }
std::ostream& operator<<(std::ostream& os, IndirectAccessMacCmdType v) { return os << stringValue(v); }
std::ostream& operator<<(std::ostream& os, MacProgramStatus v) { return os << stringValue(v); }

std::string valueToStrep(IndirectAccessMacCmdType v) { return "'" + stringValue(v) + "'"; }
std::string valueToStrep(MacProgramStatus v) { return "'" + stringValue(v) + "'"; }
std::string valueToStrep(MacEntryKey const& k) {
  return "Value('Ozo::MacEntryKey', ** {'mac': " + k.mac().stringValue() +
         ", 'vlanId': " + std::to_string(k.vlanId().value()) +
         ", 'macHwType': " + std::to_string(k.macHwType()) + "})";
}

std::ostream& operator<<(std::ostream& os, MacEntryKey const& k) {
  // The cast makes the key type print as a number; a std::uint8_t would stream as a character.
  return os << k.mac().stringValue() << "/" << k.vlanId().value() << "/" << unsigned(k.macHwType());
}

}  // namespace Ozo
