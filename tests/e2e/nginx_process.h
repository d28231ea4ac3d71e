#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"

namespace wf::test {

// A port the system hands out, free again for a server started next to take.
inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// nginx as a test's own process: its own configuration, logs ("access.log", "nginx-error.log")
// and temporary folders under `dir`, one server on 127.0.0.1 at a port the system picked;
// stopped with the test. `http` goes into the http block before the server, `server` into the
// server block after its listen line.
class NginxProcess {
  public:
    NginxProcess(const std::filesystem::path& dir, const std::string& http, const std::string& server,
                 const std::string& listenOptions = "")
        : m_dir(dir),
          m_port(freePort()),
          m_process(dir / "nginx.out",
                    {program(), "-p", dir.string(), "-c", writeConfig(http, server, listenOptions), "-e",
                     (dir / "nginx-error.log").string()}) {
        m_ready = m_process.started() && waitUntil([&] { return accepts(m_port); }, 10);
    }
    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    std::string accessLog() const { return readFile(m_dir / "access.log"); }
    std::string errorLog() const { return readFile(m_dir / "nginx-error.log"); }

  private:
    static std::string program() {
        return std::filesystem::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx";
    }
    std::string writeConfig(const std::string& http, const std::string& server, const std::string& listen) {
        std::filesystem::create_directories(m_dir / "temp");
        const std::string d = m_dir.string();
        std::ofstream(m_dir / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
            << "error_log " << d << "/nginx-error.log;\nevents { worker_connections 256; }\nhttp {\n"
            << "  access_log " << d << "/access.log;\n"
            << "  client_body_temp_path " << d << "/temp/body;\n  proxy_temp_path " << d << "/temp/proxy;\n"
            << "  fastcgi_temp_path " << d << "/temp/fastcgi;\n  uwsgi_temp_path " << d << "/temp/uwsgi;\n"
            << "  scgi_temp_path " << d << "/temp/scgi;\n"
            << "  types { application/json json; application/zip zip; }\n"
            << http << "  server {\n    listen 127.0.0.1:" << m_port << listen << ";\n"
            << server << "  }\n}\n";
        return (m_dir / "nginx.conf").string();
    }

    std::filesystem::path m_dir;
    int m_port;
    ChildProcess m_process;
    bool m_ready = false;
};

}  // namespace wf::test
