// The failover and health-monitor commands come from any logged-in peer: any block must
// load or fail without a fault, and a command that loads must write a block that loads
// again to the same bytes.
#include "model/server/failover_monitors.h"
#include "model/server/server_health_monitor.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEachAndCheckResend<TCommCommandGetServerHealthMonitor,
                         TCommCommandGetServerHealthMonitorResponse,
                         TCommCommandSetServerHealthMonitor,
                         TCommCommandSetServerHealthMonitorResponse,
                         TCommCommandGetFailoverServerMonitorList,
                         TCommCommandFailoverServerMonitorList,
                         TCommCommandGetFailoverServerMonitor,
                         TCommCommandFailoverServerMonitor,
                         TCommCommandSetFailoverServerMonitor,
                         TCommCommandDelFailoverServerMonitors,
                         TCommCommandSetFailoverServerMonitorsActive,
                         TCommCommandFailoverServerMonitorResult,
                         TCommCommandGetFailoverServerMonitorsStatus,
                         TCommCommandFailoverServerMonitorsStatus>(params);
  return 0;
}
