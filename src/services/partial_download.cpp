#include "services/partial_download.h"

#include <chrono>
#include <filesystem>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "platform/atomic_file.h"
#include "services/text_files.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

std::optional<PartialDownload> loadRecord(const std::string& archivePath) {
    Result<std::string> text = readTextFile(PartialDownload::recordPathFor(archivePath));
    if (!text)
        return std::nullopt;
    Result<PartialDownload> record = parseJsonRecord<PartialDownload>(*text);
    if (!record)
        return std::nullopt;
    return std::move(record).value();
}

// "If-Range" takes a strong validator only: a weak tag may name a file with other bytes.
std::optional<std::string> rangeValidator(const PartialDownload& record) {
    if (record.etag && !record.etag->starts_with("W/"))
        return record.etag;
    return record.lastModified;
}

}  // namespace

void PartialDownload::fields(JsonFields& f) {
    f.required("readerId", readerId);
    f.required("url", url);
    f.required("version", version);
    f.optional("ETag", etag);
    f.optional("Last-Modified", lastModified);
    f.required("keptAt", keptAt);
    // A validator goes back out as "If-Range": a record changed on the device must not add
    // header lines of its own (the record then does not read, and the download starts over).
    if (JsonReader* r = f.reading();
        r && !((!etag || fitsInHeaderLine(*etag)) && (!lastModified || fitsInHeaderLine(*lastModified))))
        r->fail("a validator holds a line break");
}

std::string PartialDownload::recordPathFor(const std::string& archivePath) {
    return archivePath + ".partial.json";
}

std::string PartialDownload::bytesPathFor(const std::string& archivePath) {
    return AtomicFileWriter::temporaryNameFor(archivePath).string();
}

std::uint64_t keptBytes(const std::string& archivePath) {
    std::error_code ec;
    const auto size = fs::file_size(PartialDownload::bytesPathFor(archivePath), ec);
    return ec ? 0 : size;
}

void dropPartial(const std::string& archivePath) {
    std::error_code ec;
    fs::remove(PartialDownload::bytesPathFor(archivePath), ec);
    fs::remove(PartialDownload::recordPathFor(archivePath), ec);
}

HttpPairs resumeHeaders(const std::string& archivePath, const PartialDownload& wanted) {
    const std::uint64_t kept = keptBytes(archivePath);
    const std::optional<PartialDownload> record = loadRecord(archivePath);
    const std::optional<std::string> validator = record ? rangeValidator(*record) : std::nullopt;
    if (kept == 0 || !record || !validator || record->url != wanted.url ||
        record->readerId != wanted.readerId || record->version != wanted.version) {
        dropPartial(archivePath);
        return {};
    }
    Log::info("Resuming " + wanted.url + " from byte " + std::to_string(kept));
    return {{"Range", "bytes=" + std::to_string(kept) + "-"}, {"If-Range", *validator}};
}

void recordPartial(const std::string& archivePath, PartialDownload download, const HttpRequestHandle& reply,
                   std::int64_t now) {
    download.etag = reply.responseHeader("ETag");
    download.lastModified = reply.responseHeader("Last-Modified");
    download.keptAt = now;
    if (keptBytes(archivePath) == 0 || !rangeValidator(download)) {
        dropPartial(archivePath);
        return;
    }
    if (Result<> stored = writeToTextFile(toJsonText(download), PartialDownload::recordPathFor(archivePath));
        !stored) {
        Log::warning("Partial download not kept: " + stored.error());
        dropPartial(archivePath);
    }
}

std::int64_t secondsSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void makeResumable(HttpRequest& request, const std::string& archivePath, const PartialDownload& wanted) {
    request.bodyFile = archivePath;
    request.resumable = true;
    for (auto& header : resumeHeaders(archivePath, wanted))
        request.headers.push_back(std::move(header));
}

void notePartialReply(const std::string& archivePath, const PartialDownload& wanted,
                      const HttpRequestHandle& reply, std::int64_t now,
                      std::unique_ptr<BackgroundCommit>& note) {
    std::error_code ec;
    // The status is known only at the end; the headers of the answer arrive first.
    if (note || fs::exists(PartialDownload::recordPathFor(archivePath), ec))
        return;
    PartialDownload download = wanted;
    download.etag = reply.responseHeader("ETag");
    download.lastModified = reply.responseHeader("Last-Modified");
    download.keptAt = now;
    if (!rangeValidator(download))
        return;
    // A sync in the frame would hold it while the body it has written so far goes to disk.
    Result<std::unique_ptr<BackgroundCommit>> noting =
        commitInBackground(PartialDownload::recordPathFor(archivePath), toJsonText(download));
    if (!noting)
        Log::warning("Partial download not recorded: " + noting.error());
    else
        note = std::move(*noting);
}

void endResumable(const std::string& archivePath, const PartialDownload& wanted,
                  const HttpRequestHandle& reply, std::int64_t now, std::unique_ptr<BackgroundCommit>& note) {
    // Landed, or never to land, before the record is looked at again.
    if (note && note->finished() && !note->outcome())
        Log::warning("Partial download not recorded: " + note->outcome().error());
    note.reset();
    if (reply.outcome() == HttpOutcome::NetworkError) {
        // No answer at all (offline, refused) leaves what an earlier attempt kept as it was.
        const bool answered = reply.responseHeader("ETag") || reply.responseHeader("Last-Modified");
        std::error_code ec;
        if (answered)
            recordPartial(archivePath, wanted, reply, now);
        else if (!fs::exists(PartialDownload::recordPathFor(archivePath), ec))
            dropPartial(archivePath);
        return;
    }
    // Done, or refused in a way another attempt from the same bytes would not mend.
    std::error_code ec;
    fs::remove(PartialDownload::recordPathFor(archivePath), ec);
    if (reply.outcome() != HttpOutcome::Success)
        fs::remove(PartialDownload::bytesPathFor(archivePath), ec);
}

std::vector<KeptDownload> findKeptDownloads(const std::string& root) {
    std::vector<KeptDownload> kept;
    std::error_code ec;
    // The covers folder holds no reader, only a picture for each: reading its thousands of names
    // cost the cached start a frame.
    const fs::path covers = coversFolder(root);
    for (const auto& level : fs::directory_iterator(root, ec)) {
        if (!level.is_directory(ec) || level.path() == covers)
            continue;
        for (const auto& reader : fs::directory_iterator(level.path(), ec)) {
            // Kept bytes live inside a reader's folder.
            if (!reader.is_directory(ec))
                continue;
            std::string archive = readerArchiveDownloadPath(reader.path().string());
            if (!fs::exists(PartialDownload::bytesPathFor(archive), ec) &&
                !fs::exists(PartialDownload::recordPathFor(archive), ec))
                continue;
            std::optional<PartialDownload> record = loadRecord(archive);
            kept.push_back(KeptDownload{reader.path().string(), std::move(archive), std::move(record)});
        }
    }
    return kept;
}

int dropStalePartials(const std::vector<KeptDownload>& kept, int days, std::int64_t now,
                      const std::function<bool(const PartialDownload&)>& stillWanted) {
    int dropped = 0;
    for (const KeptDownload& download : kept) {
        const bool fresh =
            download.record && now - download.record->keptAt <= std::int64_t{days} * 24 * 60 * 60;
        if (fresh && stillWanted(*download.record))
            continue;
        Log::info("Removing partial download in " + download.folder);
        dropPartial(download.archivePath);
        ++dropped;
    }
    return dropped;
}

}  // namespace wf
