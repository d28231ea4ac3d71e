#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "guarded_wait.h"

namespace wf::test {

// Runs an httplib server on 127.0.0.1 on a port the system picks, on a thread of the test.
class TestServer {
  public:
    // One request per connection: a kept-alive connection would hold stop() for the keep-alive
    // time-out.
    explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {
        m_server->set_keep_alive_max_count(1);
    }
    ~TestServer() { stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& operator*() { return *m_server; }
    httplib::Server* operator->() { return m_server.get(); }

    // Call after the routes are set.
    void start() {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) {
            throw std::runtime_error("test server could not bind");
        }
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop() before the loop runs would be lost and leave join() waiting forever.
        if (!waitFor(
                "the test server's loop", [this] { return m_server->is_running(); },
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, 10))
            throw std::runtime_error("test server did not start");
    }
    void stop() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Stops `server` where it goes out of scope. Declared after the locals its routes read, it joins
// the server's threads before those locals go, so that a reply still being sent never reads them
// once they are gone (the fixture's own stop comes only after the test's body).
class StopOnScopeExit {
  public:
    explicit StopOnScopeExit(TestServer& server) : m_server(server) {}
    ~StopOnScopeExit() { m_server.stop(); }
    StopOnScopeExit(const StopOnScopeExit&) = delete;
    StopOnScopeExit& operator=(const StopOnScopeExit&) = delete;

  private:
    TestServer& m_server;
};

}  // namespace wf::test
