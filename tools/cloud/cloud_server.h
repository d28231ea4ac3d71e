#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cloud/cloud_config.h"

namespace wf {

// The local stand-in for every remote service the app talks to, on 127.0.0.1 only. It answers on
// worker threads of its own, so tests can run it in-process beside the app's HTTP client.
class CloudServer {
  public:
    explicit CloudServer(CloudConfig config);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds the port and starts answering.
    Result<> start();
    // Stops answering; waits, delays and throttled transfers in progress end early.
    void stop();

    int port() const;
    // "http://127.0.0.1:PORT", or https with TLS; no trailing "/".
    std::string baseUrl() const;
    // The bucket's URL as the bucket-URL service hands it out, without the trailing "/".
    std::string bucketUrl() const;

    // Replaces the faults in force; takes effect for the next request.
    void setFaults(std::vector<FaultRule> faults);

    // What the server wrote to its request log, outbox and hits file since it started.
    std::vector<std::string> requestLines() const;
    std::vector<std::string> outboxLines() const;
    std::vector<std::string> hitLines() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace wf
