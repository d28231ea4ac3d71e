/*
 * Ends TCP connections from outside the HTTP library by shutting their sockets down. A TLS request
 * names its socket directly; otherwise the process's open descriptors are searched for one with
 * the right ports.
 */
#include "cloud/connection_drop.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>

namespace wf {
namespace {

int portOf(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return -1;
}

constexpr int ANY_PORT = -1;

// A connected socket (the listening one has no peer) between the two ports; ANY_PORT for any peer.
bool joins(int fd, int localPort, int remotePort) {
    sockaddr_storage local{}, remote{};
    socklen_t localLen = sizeof(local), remoteLen = sizeof(remote);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
        return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLen) != 0)
        return false;
    // A client in the same process holds the mirrored pair, with the server's port as its remote
    // one, so only the server's end matches.
    return portOf(local) == localPort && (remotePort == ANY_PORT || portOf(remote) == remotePort);
}

// Shuts every socket of this process that joins the two ports; how many there were.
int shutDownJoining(int localPort, int remotePort) {
    int shut = 0;
    std::error_code ec;
    // If the folder cannot be opened, `ec` takes the error and the loop runs zero times.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        int fd = std::atoi(name.c_str());
        // The socket is shut down but not closed: the library still owns the descriptor, and
        // closing it here could let its number be reused under the library.
        if (fd >= 0 && joins(fd, localPort, remotePort) && shutdown(fd, SHUT_RDWR) == 0)
            ++shut;
    }
    return shut;
}

}  // namespace

bool dropConnection(const httplib::Request& req) {
    if (req.ssl) {
        int fd = SSL_get_fd(req.ssl);
        return fd >= 0 && shutdown(fd, SHUT_RDWR) == 0;
    }
    if (req.local_port <= 0 || req.remote_port <= 0)
        return false;
    return shutDownJoining(req.local_port, req.remote_port) > 0;
}

void closeConnectionsTo(int port) {
    if (port > 0)
        shutDownJoining(port, ANY_PORT);
}

}  // namespace wf
