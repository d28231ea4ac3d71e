#include <httplib.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cloud/bucket_path.h"
#include "cloud/conditional_reply.h"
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

std::optional<std::string> headerOf(const httplib::Request& req, const char* name) {
    if (!req.has_header(name))
        return std::nullopt;
    return req.get_header_value(name);
}

// Streams the file rather than loading it, and keeps it out of the library's compression, so a
// HEAD's "Content-Length" is exactly the size a GET then delivers. Answers conditional and range
// requests itself, as a storage bucket and a cache in front of it expect.
void serveFile(const httplib::Request& req, const std::filesystem::path& file, httplib::Response& res) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    auto validators = validatorsOf(file);
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (ec || !validators || !*in) {
        res.status = 500;
        return;
    }
    // The library would cut its own ranges out of whatever body this sets; the answer below is
    // already the range asked for.
    const_cast<httplib::Request&>(req).ranges.clear();
    res.set_header("ETag", validators->etag);
    res.set_header("Last-Modified", validators->lastModified);
    res.set_header("Accept-Ranges", "bytes");
    if (notModified(*validators, headerOf(req, "If-None-Match"), headerOf(req, "If-Modified-Since"))) {
        res.status = 304;
        return;
    }
    const RangeAnswer range =
        answerRange(size, *validators, headerOf(req, "Range"), headerOf(req, "If-Range"));
    if (range.kind == RangeAnswer::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    std::uint64_t first = 0;
    std::uint64_t length = size;
    res.status = 200;
    if (range.kind == RangeAnswer::Part) {
        res.status = 206;
        first = range.first;
        length = range.last - range.first + 1;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" + std::to_string(size));
    }
    if (length == 0) {
        res.set_content("", contentTypeOf(file));
        return;
    }
    res.set_content_provider(
        length, contentTypeOf(file), [in, first](size_t offset, size_t want, httplib::DataSink& sink) {
            std::array<char, 16384> buffer;
            in->seekg(static_cast<std::streamoff>(first + offset));
            in->read(buffer.data(), static_cast<std::streamsize>(std::min(want, buffer.size())));
            std::streamsize got = in->gcount();
            return got > 0 && sink.write(buffer.data(), static_cast<size_t>(got));
        });
}

}  // namespace

// The storage bucket: GET and HEAD of its files at their remote layout, with validators, 304s and
// single byte ranges, nothing else (no listings, nothing outside the bucket folder).
void addBucketRoutes(httplib::Server& server, const RouteContext& ctx) {
    server.Get(".*", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto file = resolveBucketFile(ctx.config->bucketDir, ctx.config->bucketPath, rawPath(req));
        if (!file) {
            res.status = 404;
            return;
        }
        serveFile(req, *file, res);
    });
}

}  // namespace wf
