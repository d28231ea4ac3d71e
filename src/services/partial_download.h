#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/background_commit.h"
#include "platform/http_client.h"
#include "platform/json.h"

namespace wf {

// A reader archive whose download broke off (cut, reset, time-out, stopped, the program killed)
// keeps its bytes in the writer's temporary file beside the archive's name
// (AtomicFileWriter::temporaryNameFor). This record beside them says what they are a part of, so
// the next download of the same reader and version asks only for the rest.
struct PartialDownload {
    std::string readerId;
    std::string url;
    // The catalogue's version of the reader when its download began.
    std::string version;
    // The broken reply's validators: the rest is only appended while the server still names the
    // same file by them ("If-Range").
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;
    // When the bytes were kept, in seconds since the epoch.
    std::int64_t keptAt = 0;

    void fields(JsonFields& f);

    static std::string recordPathFor(const std::string& archivePath);
    static std::string bytesPathFor(const std::string& archivePath);
};

// The headers that ask for the rest of the download of `url` into `archivePath` at `version`:
// "Range" from the bytes kept and "If-Range" with the kept reply's validator. Kept bytes of
// another URL, reader or version, or without a record or a validator, are removed, and the
// download starts at the beginning (no headers).
HttpPairs resumeHeaders(const std::string& archivePath, const PartialDownload& wanted);

// After a download into `archivePath` broke off: records what the kept bytes are part of. Bytes
// of a reply without a validator are removed instead, since without "If-Range" a changed file
// would be glued onto the old bytes.
void recordPartial(const std::string& archivePath, PartialDownload download, const HttpRequestHandle& reply,
                   std::int64_t now);

// The three steps of a resumable download of `wanted.url` into `archivePath`, for whoever runs it:
// before it is sent, the request asks for the rest of what is kept; once a frame while it runs,
// the reply's validators are recorded as soon as they have come (so a kill leaves bytes the next
// start can go on from), synced on the disk thread with `note` holding that write; at its end the
// note is settled first, then a broken download keeps its bytes for the next attempt and anything
// else leaves none.
void makeResumable(HttpRequest& request, const std::string& archivePath, const PartialDownload& wanted);
void notePartialReply(const std::string& archivePath, const PartialDownload& wanted,
                      const HttpRequestHandle& reply, std::int64_t now,
                      std::unique_ptr<BackgroundCommit>& note);
void endResumable(const std::string& archivePath, const PartialDownload& wanted,
                  const HttpRequestHandle& reply, std::int64_t now, std::unique_ptr<BackgroundCommit>& note);

// The wall clock in seconds since the epoch, for the records' age.
std::int64_t secondsSinceEpoch();

// The kept bytes and their record go, after a finished download or when none should be kept.
void dropPartial(const std::string& archivePath);

// Bytes kept for how far the download had come: for progress that starts from what is kept.
std::uint64_t keptBytes(const std::string& archivePath);

// A kept download found on disk: the reader folder it is in, its archive's name and its record,
// when one could be read.
struct KeptDownload {
    std::string folder;
    std::string archivePath;
    std::optional<PartialDownload> record;
};

// The kept downloads in the folders two levels under `root` (level / reader). Reads the disk and
// nothing else, so it can run on the background work.
std::vector<KeptDownload> findKeptDownloads(const std::string& root);

// At start, of what findKeptDownloads found: the kept downloads older than `days`, without a
// readable record, or that `stillWanted` rejects (the reader's version changed, the reader left
// the catalogue) are removed. Returns how many were.
int dropStalePartials(const std::vector<KeptDownload>& kept, int days, std::int64_t now,
                      const std::function<bool(const PartialDownload&)>& stillWanted);

}  // namespace wf
