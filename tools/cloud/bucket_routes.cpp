#include <httplib.h>

#include <array>
#include <fstream>
#include <memory>

#include "cloud/bucket_path.h"
#include "cloud/route_helpers.h"
#include "cloud/routes.h"

namespace wf {
namespace {

std::string contentTypeOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".zip")
        return "application/zip";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".html")
        return "text/html";
    return "application/octet-stream";
}

// Streams the file rather than loading it, and keeps it out of the library's compression, so a
// HEAD's "Content-Length" is exactly the size a GET then delivers.
void serveFile(const std::filesystem::path& file, httplib::Response& res) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (ec || !*in) {
        res.status = 500;
        return;
    }
    res.status = 200;
    if (size == 0) {
        res.set_content("", contentTypeOf(file));
        return;
    }
    res.set_content_provider(
        size, contentTypeOf(file), [in](size_t offset, size_t length, httplib::DataSink& sink) {
            std::array<char, 16384> buffer;
            in->seekg(static_cast<std::streamoff>(offset));
            in->read(buffer.data(), static_cast<std::streamsize>(std::min(length, buffer.size())));
            std::streamsize got = in->gcount();
            return got > 0 && sink.write(buffer.data(), static_cast<size_t>(got));
        });
}

}  // namespace

// The storage bucket: plain GET and HEAD of its files at their remote layout, nothing else (no
// listings, nothing outside the bucket folder).
void addBucketRoutes(httplib::Server& server, const RouteContext& ctx) {
    server.Get(".*", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto file = resolveBucketFile(ctx.config->bucketDir, ctx.config->bucketPath, rawPath(req));
        if (!file) {
            res.status = 404;
            return;
        }
        serveFile(*file, res);
    });
}

}  // namespace wf
