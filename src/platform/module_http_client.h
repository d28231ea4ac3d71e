#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/curl_http_client.h"
#include "platform/local_file_read.h"
#include "platform/shared_module.h"

namespace wf {

// The program's HTTP client, with libcurl in a module loaded on the first network request. libcurl
// brings some thirty libraries (TLS, Kerberos, LDAP, ...) that a start would otherwise load and
// relocate before its first frame, though a cached start needs none of them to show its grid.
// Local files (file:// and plain paths) are read here, with no module, as CurlHttpClient reads
// them; network requests wait for the module and start at the first poll after it is in. A module
// that cannot be loaded fails each of them as a network error.
class ModuleHttpClient final : public HttpClient {
  public:
    enum class Loading {
        // On a thread of its own, from the poll after the first network request on, which the
        // polls only look in on: the window's frames go on.
        BesideTheFrames,
        // Inside the first poll after the first network request: a scripted headless run steps its
        // frames as fast as it can, and a module loaded beside them would come in at a frame that
        // depends on the machine's load.
        InThePoll,
    };
    ModuleHttpClient(std::filesystem::path module, CurlHttpClientOptions options,
                     Loading loading = Loading::BesideTheFrames);
    ~ModuleHttpClient() override;
    ModuleHttpClient(const ModuleHttpClient&) = delete;
    ModuleHttpClient& operator=(const ModuleHttpClient&) = delete;

    std::shared_ptr<HttpRequestHandle> send(HttpRequest request) override;
    void poll() override;
    void abort(HttpRequestHandle& handle) override;
    std::size_t activeCount() const override;

    bool isLoaded() const { return m_client != nullptr; }

  private:
    void startLoading();
    // Takes the client made beside the frames, or keeps why it could not be made.
    void takeLoadedClient();

    std::filesystem::path m_module;
    CurlHttpClientOptions m_options;
    Loading m_loadingWay;
    bool m_loadingDue = false;
    // Opening libcurl and its libraries, and curl's global set-up (TLS included).
    std::future<Result<std::unique_ptr<LoadableHttpClient>>> m_loading;
    std::unique_ptr<LoadableHttpClient> m_client;
    std::string m_loadError;
    // Network requests sent before the module was in, in the order they were sent.
    std::vector<std::shared_ptr<HttpRequestHandle>> m_waiting;
    std::vector<std::unique_ptr<LocalFileRead>> m_fileReads;
};

}  // namespace wf
