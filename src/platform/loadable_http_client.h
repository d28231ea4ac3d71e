#pragma once

#include <memory>

#include "platform/http_client.h"

namespace wf {

struct CurlHttpClientOptions;

// An HTTP client that also starts requests whose handles another client made: the one that stood
// in for it while its library was being loaded (ModuleHttpClient).
class LoadableHttpClient : public HttpClient {
  public:
    using HttpClient::send;
    virtual void start(const std::shared_ptr<HttpRequestHandle>& handle) = 0;
};

// The entry point of the module that carries libcurl (curl_http_module.cpp), the one symbol the
// program looks up in it.
inline constexpr const char* MAKE_LOADABLE_HTTP_CLIENT = "wf_make_loadable_http_client";
using MakeLoadableHttpClient = LoadableHttpClient* (*)(const CurlHttpClientOptions& options);

}  // namespace wf
