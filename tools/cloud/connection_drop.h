#pragma once

namespace httplib {
struct Request;
}

namespace wf {

// Shuts the socket that carries `req` so the client gets no answer at all. The HTTP library does
// not hand its sockets to handlers, so the socket is found by the two ports it joins.
bool dropConnection(const httplib::Request& req);

// Shuts every connection a server of this process accepted on `port`. A worker waiting on an idle
// kept-alive connection sees it end at once, instead of at its time-out.
void closeConnectionsTo(int port);

}  // namespace wf
