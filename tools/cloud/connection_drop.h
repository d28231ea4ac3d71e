#pragma once

namespace httplib {
struct Request;
}

namespace wf {

// Shuts the socket that carries `req` so the client gets no answer at all. The HTTP library does
// not hand its sockets to handlers, so the socket is found by the two ports it joins.
bool dropConnection(const httplib::Request& req);

}  // namespace wf
