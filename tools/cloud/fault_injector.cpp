#include "cloud/fault_injector.h"

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "cloud/connection_drop.h"

namespace wf {
namespace {

// A request is handled from start to end on one worker thread, so the fault found before routing
// can wait here for the body shaping and the log line that follow it.
thread_local std::optional<FaultRule> t_fault;
thread_local bool t_dropped = false;

// Writes body bytes at the fault's pace and stops for good at its cut-off point.
class BodyShaper {
  public:
    BodyShaper(const FaultRule& rule, StopSignal& stop) : m_rule(rule), m_stop(stop) {}

    bool write(httplib::DataSink& out, const char* data, size_t size) {
        while (size > 0) {
            size_t piece = size;
            if (m_rule.cutAfter) {
                if (m_written >= *m_rule.cutAfter)
                    return false;
                piece = std::min(piece, *m_rule.cutAfter - m_written);
            }
            // About twenty writes a second keeps the pace even for small bodies.
            if (m_rule.bytesPerSecond > 0)
                piece = std::min(piece, std::max<size_t>(1, m_rule.bytesPerSecond / 20));
            if (!out.write(data, piece))
                return false;
            m_written += piece;
            data += piece;
            size -= piece;
            if (m_rule.bytesPerSecond > 0) {
                auto pause = std::chrono::milliseconds(piece * 1000 / m_rule.bytesPerSecond);
                if (!m_stop.waitFor(pause))
                    return false;
            }
        }
        return true;
    }

  private:
    FaultRule m_rule;
    StopSignal& m_stop;
    size_t m_written = 0;
};

// Runs after the headers are final, so "Content-Length" keeps announcing the whole body while the
// shaper decides how much of it really goes out.
void shapeBody(httplib::Response& res, const FaultRule& rule, StopSignal& stop) {
    if (!res.body.empty()) {
        auto bytes = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        res.content_length_ = bytes->size();
        res.content_provider_ = [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, length);
        };
    }
    if (!res.content_provider_ || res.content_length_ == 0)
        return;
    auto shaper = std::make_shared<BodyShaper>(rule, stop);
    res.content_provider_ = [inner = std::move(res.content_provider_), shaper](size_t offset, size_t length,
                                                                               httplib::DataSink& sink) {
        bool cut = false;
        httplib::DataSink proxy;
        proxy.is_writable = sink.is_writable;
        proxy.done = sink.done;
        proxy.write = [&](const char* data, size_t size) {
            if (shaper->write(sink, data, size))
                return true;
            cut = true;
            return false;
        };
        return inner(offset, length, proxy) && !cut;
    };
}

}  // namespace

void FaultInjector::install(httplib::Server& server) {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        t_fault = m_faults.take(req.method, req.path);
        if (!t_fault)
            return httplib::Server::HandlerResponse::Unhandled;
        // A delay cut short by stopping ends like a drop: the server is going away mid-request.
        bool stopping = t_fault->delayMs > 0 && !m_stop.waitFor(std::chrono::milliseconds(t_fault->delayMs));
        if (t_fault->drop || stopping) {
            t_dropped = dropConnection(req);
            res.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (t_fault->status != 0) {
            // A replacement answer is whole: the library must not cut a requested range out of it.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = t_fault->status;
            if (!t_fault->body.empty()) {
                bool json = t_fault->body.front() == '{' || t_fault->body.front() == '[';
                res.set_content(t_fault->body, json ? "application/json" : "text/plain");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The line is written here, once the status is final but before any byte goes out, so whoever
    // reads the log after getting an answer finds that answer's line already there.
    server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!t_dropped)
            m_requestLog.append(req.method + " " + req.target + " " + std::to_string(res.status));
        if (t_fault && t_fault->shapesBody() && req.method != "HEAD" && req.ranges.empty()) {
            shapeBody(res, *t_fault, m_stop);
        }
    });
    server.set_logger([](const httplib::Request&, const httplib::Response&) {
        t_fault.reset();
        t_dropped = false;
    });
}

}  // namespace wf
