// The keywords of the agent's debug commands, in the order the dispatcher ("keldaL2Cli") matches them at
// the start of a command's text (the first that begins it wins; any other text is "Invalid Command").
// The command fuzzers build their commands from this one list and tell a keyword's command from an
// unmatched text by it; a keyword the dispatcher gains belongs here.
#pragma once

#include <cstddef>
#include <string_view>

namespace FuzzPlay {

inline constexpr std::string_view kDebugKeywords[] = {"MACT_ALL",
                                                      "MACT_COUNT",
                                                      "MACT_DIFF",
                                                      "MACT_MISSING",
                                                      "MACT_HW_ALL",
                                                      "FCVDS",
                                                      "FCVDV",
                                                      "VniIngressFlexCountersValues",
                                                      "VniEgressFlexCountersValues",
                                                      "VniIngressFlexCountersSummary",
                                                      "VniEgressFlexCountersSummary",
                                                      "ShadowShow",
                                                      "l2 status",
                                                      "MCAST_ALL",
                                                      "MCAST_COUNT",
                                                      "HW_MCAST_ALL",
                                                      "HW_MCAST_MCIDX+",
                                                      "HW_MCAST_DIFF",
                                                      "HW_MCAST_CLEAR",
                                                      "VLAN_XLATE_STATUS",
                                                      "EGR_VLAN_XLATE_STATUS",
                                                      "EGR_MASK_STATUS",
                                                      "VXLAN_VLAN",
                                                      "VXLAN_ROUTING_INFO",
                                                      "VXLAN_SVP_USAGE",
                                                      "VXLAN_DEBUG_STATE",
                                                      "REMOTE_MAC_COUNT"};
inline constexpr std::size_t kDebugKeywordCount = sizeof kDebugKeywords / sizeof kDebugKeywords[0];

// Whether `text` begins with one of the keywords, so that the dispatcher answers it as that command.
inline bool startsWithADebugKeyword(std::string_view text) {
  for (std::string_view k : kDebugKeywords)
    if (text.substr(0, k.size()) == k) return true;
  return false;
}

}  // namespace FuzzPlay
