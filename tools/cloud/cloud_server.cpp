/*
 * Runs an HTTP or HTTPS server on a background thread and ties its routes, fault injection and
 * record files together. start() works in a fixed order: check the config, open the records,
 * create the server, fill the shared context, install the handlers, bind, and only then launch the
 * thread. stop() undoes this by waking waits, ending connections and joining the thread before the
 * server object goes. The records live outside the server object, so their lines can still be read
 * after a stop.
 */
#include "cloud/cloud_server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "cloud/connection_drop.h"
#include "cloud/fault_injector.h"
#include "cloud/routes.h"
#include "cloud/secrets.h"

namespace wf {

// Member order matters: the injector takes references to the faults, the request log and the stop
// signal, so it is declared after them. The context points into this object too, which therefore
// sits on the heap and must not move.
struct CloudServer::Impl {
    explicit Impl(CloudConfig c) : config(std::move(c)), injector(faults, requestLog, stopSignal) {}

    CloudConfig config;
    RouteContext context;
    RecordFile requestLog;
    RecordFile outbox;
    RecordFile hits;
    FaultTable faults;
    StopSignal stopSignal;
    FaultInjector injector;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
};

CloudServer::CloudServer(CloudConfig config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

CloudServer::~CloudServer() {
    // Destroying a thread that is still joinable would end the whole process, so it is joined here
    // if the owner did not call stop().
    stop();
}

Result<> CloudServer::start() {
    Impl& d = *m_impl;
    // After stop() the server pointer is empty again but the signal stays triggered, so a second
    // start is refused as well.
    if (d.server || d.stopSignal.stopped())
        return Error{"the server can only be started once"};
    if (Result<> checked = checkCloudConfig(d.config); !checked)
        return checked;
    if (!d.requestLog.open(d.config.requestLogFile) || !d.outbox.open(d.config.outboxFile) ||
        !d.hits.open(d.config.hitsFile)) {
        return Error{"cannot open the request log, outbox or hits file"};
    }

    bool tls = !d.config.tlsCert.empty();
    if (tls) {
        d.server = std::make_unique<httplib::SSLServer>(d.config.tlsCert.c_str(), d.config.tlsKey.c_str());
    } else {
        d.server = std::make_unique<httplib::Server>();
    }
    if (!d.server->is_valid()) {
        d.server.reset();
        return Error{"cannot load the TLS certificate or key"};
    }
    d.faults.set(d.config.faults);
    d.context.config = &d.config;
    d.context.outbox = &d.outbox;
    d.context.hits = &d.hits;
    d.context.infoAccessToken =
        d.config.appInfo.accessToken.empty() ? randomHex(24) : d.config.appInfo.accessToken;
    d.context.appAccessCode =
        d.config.appService.accessCode.empty() ? randomHex(24) : d.config.appService.accessCode;

    httplib::Server& server = *d.server;
    server.set_keep_alive_timeout(d.config.keepAliveSeconds);
    // Headers and body go out in separate writes; without this each answer waits on a delayed ACK.
    server.set_tcp_nodelay(true);
    // 1 << 20 is 1048576 bytes, or 1 MiB, as the largest request body.
    server.set_payload_max_length(1 << 20);
    d.injector.install(server);
    addBucketUrlRoutes(server, d.context);
    addAppInfoRoutes(server, d.context);
    addAppServiceRoutes(server, d.context);
    addAnalyticsRoutes(server, d.context);
    addBucketRoutes(server, d.context);

    // Loopback only: the stand-in holds test credentials and must never be reachable from outside.
    const char* host = "127.0.0.1";
    // Port 0 yields whatever port the system picked; a port already in use yields -1 and ends in
    // the error below.
    d.port = d.config.port == 0 ? server.bind_to_any_port(host)
                                : (server.bind_to_port(host, d.config.port) ? d.config.port : -1);
    if (d.port <= 0) {
        d.server.reset();
        return Error{"cannot listen on 127.0.0.1 port " + std::to_string(d.config.port)};
    }
    // The port is known only after binding, and the URL must be complete before the thread starts
    // to serve requests that read it.
    d.context.baseUrl = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(d.port);
    d.thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so start() returns after that.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server is not reset here, because the thread may still be using it; stop() does the
    // joining and the clean-up.
    if (!server.is_running()) {
        return Error{"the server did not start"};
    }
    return {};
}

void CloudServer::stop() {
    Impl& d = *m_impl;
    if (!d.server)
        return;
    // The signal comes first so that handlers sleeping in a delay or a throttled body wake up;
    // otherwise the join below would wait for them.
    d.stopSignal.trigger();
    d.server->stop();
    // A worker waits on an idle kept-alive connection until its time-out, and the server's end
    // waits for every worker: closed now, each worker ends at once.
    closeConnectionsTo(d.port);
    if (d.thread.joinable())
        d.thread.join();
    d.server.reset();
}

int CloudServer::port() const {
    return m_impl->port;
}
std::string CloudServer::baseUrl() const {
    return m_impl->context.baseUrl;
}
std::string CloudServer::bucketUrl() const {
    return m_impl->context.baseUrl + m_impl->config.bucketPath;
}
// start() loads the configured rules into the same table, so rules set before it are replaced.
void CloudServer::setFaults(std::vector<FaultRule> faults) {
    m_impl->faults.set(std::move(faults));
}
std::vector<std::string> CloudServer::requestLines() const {
    return m_impl->requestLog.lines();
}
std::vector<std::string> CloudServer::outboxLines() const {
    return m_impl->outbox.lines();
}
std::vector<std::string> CloudServer::hitLines() const {
    return m_impl->hits.lines();
}

}  // namespace wf
