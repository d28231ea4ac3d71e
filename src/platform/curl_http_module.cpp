// The entry point of the HTTP module, the one symbol the program looks up in it. Everything else
// the client uses of the app (the log, the file writers, the disk thread) it takes from the
// program that loaded it, which exports them (src/shell/CMakeLists.txt).
#include "platform/curl_http_client.h"

extern "C" __attribute__((visibility("default"))) wf::LoadableHttpClient* wf_make_loadable_http_client(
    const wf::CurlHttpClientOptions& options) {
    return new wf::CurlHttpClient(options);
}

// The program looks the entry point up by this type: a change to one side must break the build.
static_assert(std::is_same_v<decltype(&wf_make_loadable_http_client), wf::MakeLoadableHttpClient>);
