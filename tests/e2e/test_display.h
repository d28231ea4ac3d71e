#pragma once

#include <filesystem>
#include <string>

#include "child_process.h"

namespace wf::test {

// An X server that picks a free display number itself and says which, so tests running side by
// side never share one.
class TestDisplay {
  public:
    explicit TestDisplay(const std::filesystem::path& dir)
        : m_server(dir / "xvfb.out",
                   {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}) {
        const std::string number = m_server.firstLine();
        if (!number.empty())
            m_name = ":" + number;
    }
    // Empty when the server did not start.
    const std::string& name() const { return m_name; }

  private:
    ChildProcess m_server;
    std::string m_name;
};

}  // namespace wf::test
