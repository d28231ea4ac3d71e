#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../platform/guarded_wait.h"
#include "../platform/temp_dir.h"
#include "cloud/cloud_config.h"
#include "cloud/cloud_server.h"
#include "platform/curl_http_client.h"
#include "platform/poll_hooks.h"

namespace wf::test {

// Polls the client the way the frame loop does until the request ends; a guard fails a hang.
std::shared_ptr<HttpRequestHandle> runRequest(CurlHttpClient& client, HttpRequest request,
                                              std::chrono::seconds guard = std::chrono::seconds(30));

// The credentials the tests configure; test values only.
inline constexpr const char* INFO_CLIENT_ID = "0b7f8a52-3c1d-4e6f-9a2b-5c8d7e6f1a2b";
inline constexpr const char* INFO_CLIENT_SECRET = "d4c3b2a1-9f8e-4d7c-8b6a-1e2f3a4b5c6d";
inline constexpr const char* INFO_TOKEN = "info-token-5b2e9c";
inline constexpr const char* APP_CLIENT_ID = "6e5d4c3b-2a19-4f8e-b7d6-c5b4a3928170";
inline constexpr const char* APP_CLIENT_SECRET = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";
inline constexpr const char* APP_ID = "11223344-5566-4778-899a-abbccddeeff0";
inline constexpr const char* ACCESS_CODE = "access-code-7f3a1d";

// A bucket with a catalogue, covers and readers whose names need every kind of URL escaping, plus
// a file beside the bucket folder that must never be served.
void writeSampleBucket(const std::filesystem::path& bucketDir);
// A configuration for an in-process server on a free port, with the credentials above.
CloudConfig testConfig(const std::filesystem::path& bucketDir);

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void writeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);

// A sample bucket and an in-process server for it, reached through the app's own HTTP client.
class CloudTest : public ::testing::Test {
  protected:
    CloudTest();
    // Starts the server; tests that need other settings change `config` first.
    void startCloud();
    std::string url(const std::string& target) const { return server->baseUrl() + target; }
    std::shared_ptr<HttpRequestHandle> run(HttpRequest request) {
        return runRequest(client, std::move(request));
    }
    std::shared_ptr<HttpRequestHandle> get(const std::string& target) {
        return run(HttpRequest::get(url(target)));
    }

    TempDir dir;
    std::filesystem::path bucketDir;
    CloudConfig config;
    std::unique_ptr<CloudServer> server;
    CurlHttpClient client;
};

}  // namespace wf::test
