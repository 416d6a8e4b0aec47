// "MACT_DIFF" on an agent whose chips hold hosts of every kind as it wrote them: local hosts learned on both
// chips, the operator's static MAC (in a VLAN bridged into no VNI), hosts behind two remote VTEPs and hosts
// behind VXLAN edges keyed by VFI. Each agrees with software in the form a chip entry holds it, so the answer
// lists no difference.
#include <gtest/gtest.h>

#include "PlayScenario.h"

namespace {

TEST(MacTableDiffScenario, hostsOfEveryKindThatAgreeAnswerNoRow) {
  auto r = KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "vlanMembers": [{"vlan": 11, "tagged": ["Ethernet0/2", "Ethernet1/1"]}],
    "staticMacs": [{"vlan": 30, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}],
    "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789,
              "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]},
                              {"address": "10.0.0.3", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:03:01"}]}]},
    "steps": [
      {"advance": 1},
      {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:00:30:01", "count": 3, "sources": 3}},
      {"traffic": {"module": 1, "port": 3, "vlan": 30, "src": "00:1c:73:00:31:01", "count": 3, "sources": 3}},
      {"vlanVni": {"vlan": 11, "vni": 10011}},
      {"advance": 1},
      {"traffic": {"module": 0, "port": 2, "vlan": 11, "src": "00:1c:73:0e:00:01"}},
      {"traffic": {"module": 1, "port": 1, "vlan": 11, "src": "00:1c:73:0e:01:01"}},
      {"advance": 1},
      {"expect": {"softwareMacs": 11, "macTablesAgree": true,
                  "macsPresent": [{"vlan": 10, "mac": "00:1c:73:0c:02:01", "interface": "Vxlan1"},
                                  {"vlan": 11, "mac": "00:1c:73:0e:01:01", "interface": "Ethernet1/1"},
                                  {"vlan": 30, "mac": "00:1c:73:00:31:01", "interface": "Ethernet1/3"}]}},
      {"command": {"text": "MACT_DIFF 0,1", "expect": "[\n]\n"}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << KeldaHostTest::failures(r);
}

}  // namespace
