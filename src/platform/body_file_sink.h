#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace wf {

// Streams a response body to a file. The bytes go to a temporary file beside the target, which
// is renamed over the target only when the transfer has finished, so a broken download never
// leaves a half-written file under the name the app trusts.
class BodyFileSink {
  public:
    BodyFileSink() = default;
    ~BodyFileSink();
    BodyFileSink(const BodyFileSink&) = delete;
    BodyFileSink& operator=(const BodyFileSink&) = delete;

    // Creates missing folders and opens the temporary file; false with error() set on failure.
    bool open(const std::filesystem::path& target);
    bool write(std::string_view bytes);
    // Closes the temporary file and moves it over the target, replacing an existing file.
    bool commit();
    // Drops the temporary file.
    void discard();
    const std::string& error() const { return m_error; }

  private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_file = nullptr;
    std::string m_error;
};

}  // namespace wf
