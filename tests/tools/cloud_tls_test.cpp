/*
 * Runs the server over TLS with a certificate made on the spot, then with unusable files. The
 * self-signed certificate serves both as the server's identity and as the client's list of
 * authorities, so the same file decides whether a connection succeeds.
 */
#include <gtest/gtest.h>

#include "cloud_test_support.h"

namespace wf::test {
namespace {

TEST(CloudTlsTest, SpeaksHttpsWithTheGivenCertificate) {
    TempDir dir;
    const auto bucketDir = dir / "bucket/Rivadiv";
    writeSampleBucket(bucketDir);
    writeSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
    CloudConfig config = testConfig(bucketDir);
    config.tlsCert = (dir / "cert.pem").string();
    config.tlsKey = (dir / "key.pem").string();
    CloudServer server(config);
    const Result<> started = server.start();
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(server.baseUrl().starts_with("https://127.0.0.1:")) << server.baseUrl();

    CurlHttpClient trusting(CurlHttpClientOptions{.caFile = (dir / "cert.pem").string()});
    auto manifest = runRequest(trusting, HttpRequest::get(server.bucketUrl() + "/Manifest.json"));
    ASSERT_EQ(manifest->outcome(), HttpOutcome::Success) << manifest->error();
    EXPECT_EQ(manifest->body(), readFile(bucketDir / "Manifest.json"));
    // The location the service hands out must follow the server's scheme; the opening quote in the
    // search pins the match to the start of the JSON string.
    auto location = runRequest(
        trusting,
        HttpRequest::postForm(server.baseUrl() + "/api/v1/promotion/phonicsblob", {{"appName", "duduziv"}}));
    EXPECT_NE(location->body().find("\"https://127.0.0.1:"), std::string::npos) << location->body();

    // Without the certificate among its trusted ones the app's client refuses the server.
    CurlHttpClient normal;
    EXPECT_EQ(runRequest(normal, HttpRequest::get(server.bucketUrl() + "/Manifest.json"))->outcome(),
              HttpOutcome::NetworkError);
    std::string plain = server.baseUrl();
    // Swaps the 5 characters of "https" for "http" and keeps host and port. The client that
    // accepts the certificate is used, so the failure comes from speaking plain HTTP to a TLS
    // port.
    plain.replace(0, 5, "http");
    EXPECT_EQ(runRequest(trusting, HttpRequest::get(plain + "/Rivadiv/Manifest.json"))->outcome(),
              HttpOutcome::NetworkError);
}

TEST(CloudTlsTest, StartFailsClearlyWithoutAUsableCertificate) {
    TempDir dir;
    writeFile(dir / "cert.pem", "not a certificate");
    writeFile(dir / "key.pem", "not a key");
    // The bucket folder is not created here, so the error text is checked for "certificate" to
    // tell this failure from others.
    CloudConfig config = testConfig(dir / "bucket");
    config.tlsCert = (dir / "cert.pem").string();
    config.tlsKey = (dir / "key.pem").string();
    CloudServer server(config);
    const Result<> started = server.start();
    EXPECT_FALSE(started);
    EXPECT_NE(started.error().find("certificate"), std::string::npos) << started.error();
}

}  // namespace
}  // namespace wf::test
