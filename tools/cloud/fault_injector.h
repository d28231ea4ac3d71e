#pragma once

#include "cloud/fault_rule.h"
#include "cloud/record_file.h"
#include "cloud/stop_signal.h"

namespace httplib {
class Server;
}

namespace wf {

// Hooks the fault table and the request log into the server: faults are looked up before routing
// (delay, drop, replacement status) and applied to the body after it (cut-off, throttling); every
// answered request is logged, before its answer goes out, as "METHOD TARGET STATUS". Header
// values and bodies are never logged, since they carry the credentials.
class FaultInjector {
  public:
    FaultInjector(FaultTable& faults, RecordFile& requestLog, StopSignal& stop)
        : m_faults(faults), m_requestLog(requestLog), m_stop(stop) {}

    void install(httplib::Server& server);

  private:
    FaultTable& m_faults;
    RecordFile& m_requestLog;
    StopSignal& m_stop;
};

}  // namespace wf
