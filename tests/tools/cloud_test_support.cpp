/*
 * Gives the cloud tests their common ground: a sample bucket on disk, a matching server
 * configuration, a certificate for TLS and a blocking way to run one request. The CloudTest
 * constructor writes the bucket and fills config; startCloud later builds the server from it,
 * which leaves a test time to change settings in between.
 */
#include "cloud_test_support.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace wf::test {

// Returns the handle even after a timeout, when the failure is recorded and the request aborted,
// so callers can still read its outcome.
std::shared_ptr<HttpRequestHandle> runRequest(CurlHttpClient& client, HttpRequest request,
                                              std::chrono::seconds guard) {
    auto handle = client.send(std::move(request));
    const auto finished = waitFor(
        "the request to " + handle->request().url + " finishing", [&] { return handle->done(); },
        [&] {
            pollWithoutFrames(client);
            // The poll may just have finished the request; waiting then would only add delay.
            if (!handle->done())
                client.waitForActivity(std::chrono::milliseconds(5));
        },
        std::chrono::duration<double>(guard).count());
    if (!finished) {
        ADD_FAILURE() << finished.message();
        client.abort(*handle);
    }
    return handle;
}

void writeSampleBucket(const std::filesystem::path& bucketDir) {
    writeFile(bucketDir / "Manifest.json", R"({"version":"2","readers":[{"id":"Level 1/Max’s Kite!"}]})");
    // The readers and covers differ in size and filler byte, so a reply's length or content tells
    // which file was served.
    writeFile(bucketDir / "Covers.zip", std::string(2000, 'c'));
    writeFile(bucketDir / std::filesystem::u8path("Level 1/Max’s Kite!.zip"), std::string(1000, 'm'));
    writeFile(bucketDir / std::filesystem::u8path("Level 2/Is it Fun? Yes!.zip"), std::string(1500, 'f'));
    writeFile(bucketDir / std::filesystem::u8path("Level 3/Zoë and the Moon.zip"), std::string(700, 'z'));
    writeFile(bucketDir / "empty.txt", "");
    writeFile(bucketDir.parent_path() / "secret.txt", "not for the app");
}

CloudConfig testConfig(const std::filesystem::path& bucketDir) {
    CloudConfig c;
    // Port 0 lets the system pick a free one, so the address is known only once the server has
    // started; tests take it from baseUrl().
    c.port = 0;
    c.bucketDir = bucketDir.string();
    c.appInfo.clientId = INFO_CLIENT_ID;
    c.appInfo.clientSecret = INFO_CLIENT_SECRET;
    c.appInfo.accessToken = INFO_TOKEN;
    c.appInfo.androidVersion = 2;
    c.appInfo.iosVersion = 5;
    c.appService.clientId = APP_CLIENT_ID;
    c.appService.clientSecret = APP_CLIENT_SECRET;
    c.appService.appId = APP_ID;
    c.appService.accessCode = ACCESS_CODE;
    return c;
}

void writeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients check an IP address against this extension, so the common name alone would not do.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    ASSERT_NE(san, nullptr);
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes after all fields are set, because the signature covers them.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);

    FILE* out = std::fopen(certFile.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// The initialisers build on one another and rely on the declaration order dir, bucketDir, config.
CloudTest::CloudTest() : bucketDir(dir / "bucket/Rivadiv"), config(testConfig(bucketDir)) {
    writeSampleBucket(bucketDir);
}

void CloudTest::startCloud() {
    server = std::make_unique<CloudServer>(config);
    // A failed start is fatal, so when SetUp calls this the test body is skipped.
    const Result<> started = server->start();
    ASSERT_TRUE(started) << started.error();
}

}  // namespace wf::test
