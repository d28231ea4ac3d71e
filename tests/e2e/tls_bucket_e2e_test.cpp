// The bucket served the way a production bucket is: nginx over TLS, with a certificate from a test
// CA made at test time. The program validates the certificate: with the CA trusted, a reader
// installs; with another CA trusted instead, every bucket request fails as a network error and
// nothing is installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "child_process.h"
#include "cloud_process.h"
#include "nginx_process.h"
#include "platform/json.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
const std::string READER_FOLDER = "Level 1/Sams Cat";

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A CA, and a certificate for 127.0.0.1 that it signs, in `dir`.
bool makeCertificates(const fs::path& dir, const std::string& name) {
    const std::string d = dir.string() + "/" + name;
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
               "'/CN=Test CA " +
               name + "' -keyout '" + d + "-ca.key' -out '" + d + "-ca.pem'") &&
           run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
               "-keyout '" +
               d + "-server.key' -out '" + d + "-server.csr'") &&
           run("printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > '" + d + "-ext.cnf'") &&
           run("openssl x509 -req -days 2 -in '" + d + "-server.csr' -CA '" + d + "-ca.pem' -CAkey '" + d +
               "-ca.key' -CAcreateserial -extfile '" + d + "-ext.cnf' -out '" + d + "-server.pem'");
}

// nginx serving the sample bucket over TLS with the given certificate.
NginxProcess tlsBucket(const fs::path& dir, const std::string& certificate, const std::string& key) {
    return NginxProcess(dir, "",
                        "    ssl_certificate " + certificate + ";\n    ssl_certificate_key " + key + ";\n" +
                            "    root " + SAMPLE + "/bucket;\n",
                        " ssl");
}

std::string bucketUrl(const NginxProcess& nginx) {
    return "https://127.0.0.1:" + std::to_string(nginx.port()) + "/Rivadiv";
}

class TlsBucket : public ::testing::Test {
  protected:
    TlsBucket()
        : cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port",
                                           "0", "--bucket", SAMPLE + "/bucket/Rivadiv"}) {}

    // The China edition asks no bucket-URL service: its bucket is the nginx one. Everything else
    // goes to the stand-in, as in the other end-to-end runs.
    void writeSettings(const std::string& bucketUrl, const std::string& caFile) {
        Json settings = Json::parse(settingsFor(cloud.url()));
        settings["applicationId"] = "org.wrenfold.readers.cn";
        settings["chinaBucketURL"] = bucketUrl;
        settings["caFile"] = caFile;
        std::ofstream(dir.path() / "wrenfold.json") << settings.dump(2);
    }
    ProgramRun start(const std::string& name, const std::string& script) {
        std::ofstream(dir.path() / (name + ".txt")) << script;
        return runProgram("--headless --config " + (dir.path() / "wrenfold.json").string() + " --assets " +
                              SAMPLE + "/assets --data-dir " + (dir.path() / name).string() + " --log " +
                              (dir.path() / (name + ".log")).string() + " --script " +
                              (dir.path() / (name + ".txt")).string(),
                          90);
    }

    TempDir dir;
    CloudProcess cloud;
};

TEST_F(TlsBucket, AReaderInstallsOverTlsOnlyWhenTheCertificateValidates) {
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    ASSERT_TRUE(makeCertificates(dir.path(), "good"));
    ASSERT_TRUE(makeCertificates(dir.path(), "other"));
    const std::string d = dir.path().string();
    NginxProcess nginx = tlsBucket(dir.path() / "nginx", d + "/good-server.pem", d + "/good-server.key");
    ASSERT_TRUE(nginx.ready()) << nginx.errorLog();

    const std::string tapAndAccept =
        "wait-log \"showMenuItems: Level 1\" 30\n"
        "wait-log \"splash: done\" 10\n"
        "tap Home/iconsPanel/grid/content/#0\n"
        "wait-log \"not downloaded,Will you download and unzip\" 10\n"
        "wait 2.5\n"
        "tap Home/Popup/overlay/panel/buttons/ok\n";

    // Trusting the CA that signed the server's certificate: the catalogue, the size and the
    // archive all come over TLS, and the reader installs.
    writeSettings(bucketUrl(nginx), d + "/good-ca.pem");
    const ProgramRun trusted =
        start("trusted", tapAndAccept + "wait-log \"storing version\" 30\nwait 1\nquit\n");
    ASSERT_EQ(trusted.status, 0) << trusted.output;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "trusted" / READER_FOLDER / "files.txt"));
    const std::string served = nginx.accessLog();
    EXPECT_NE(served.find("GET /Rivadiv/Manifest.json HTTP/1.1\" 200"), std::string::npos) << served;
    EXPECT_NE(served.find("HEAD /Rivadiv/Level%201/"), std::string::npos) << served;
    EXPECT_NE(served.find(".zip HTTP/1.1\" 200"), std::string::npos) << served;

    // Trusting another CA only: the certificate does not validate, every bucket request is a
    // network error, the download fails with a clear popup, and nothing is installed.
    writeSettings(bucketUrl(nginx), d + "/other-ca.pem");
    const ProgramRun refused = start("refused", tapAndAccept + "wait-log \"popup.show(Oops!\" 30\nquit\n");
    ASSERT_EQ(refused.status, 0) << refused.output;
    const std::string log = readFile(dir.path() / "refused.log");
    EXPECT_NE(log.find("Error fetching Manifest.json from server"), std::string::npos) << log;
    EXPECT_NE(log.find("popup.show(Oops!,An error has occurred!\\n\\nNetwork Error: "), std::string::npos)
        << log;
    EXPECT_NE(log.find("certificate"), std::string::npos) << "the error should name the certificate:\n"
                                                          << log;
    EXPECT_FALSE(fs::exists(dir.path() / "refused" / READER_FOLDER / "files.txt"));
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "refused" / READER_FOLDER, ec))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

}  // namespace
}  // namespace wf::test
