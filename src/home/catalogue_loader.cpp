#include "home/catalogue_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/data_tree.h"
#include "catalogue/get_bucket_url_return.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "home/cover_cache.h"
#include "home/reader_installs.h"
#include "platform/app_facts.h"
#include "platform/background_work.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/base_utils_mono.h"
#include "services/cache_validators.h"
#include "services/fetch.h"
#include "services/folder_changes.h"
#include "services/folder_install_record.h"
#include "services/install_plan.h"
#include "services/loading_overlay.h"
#include "services/off_the_frame.h"
#include "services/partial_download.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
#include "services/until_called.h"

namespace wf {

// A catalogue read and its tree, shared by the work and its end; the work alone uses it until it
// returns.
struct CatalogueReading {
    std::string text;
    std::optional<Result<ReadersManifest>> parsed;
    DataTree tree{std::string(ROOT_MENU_TITLE)};
};

namespace {

namespace fs = std::filesystem;

bool isWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return startsWith("http://") || startsWith("https://");
}

// Whether a catalogue that reads gives the grid something: some reader that can be placed (an id
// with a level and a reader name). A catalogue the home screen can show is one that reads; an empty
// library is a library all the same and is kept.
Result<> checkShowsReaders(const ReadersManifest& manifest) {
    if (manifest.readers.empty())
        return Error{"it lists no reader"};
    const bool placed =
        std::any_of(manifest.readers.begin(), manifest.readers.end(), [](const ReaderData& r) {
            return r.id && r.id->find('/') != std::string::npos && readerLocalPath(*r.id).has_value();
        });
    if (!placed)
        return Error{"no reader has an id with a level and a name"};
    return {};
}

// The cached catalogue, unless it is larger than any catalogue the app takes: a file that big was
// not stored by it, and is treated as one that does not read rather than parsed whole.
Result<std::string> readCachedCatalogue(const std::string& file) {
    std::error_code ec;
    if (const std::uintmax_t size = fs::file_size(file, ec); !ec && size > MANIFEST_MAX_BYTES)
        return Error{"it is larger than the " + std::to_string(MANIFEST_MAX_BYTES) +
                     " bytes a catalogue may have"};
    return readTextFile(file);
}

bool cachedCatalogueShowsReaders(const std::string& file) {
    const Result<std::string> text = readCachedCatalogue(file);
    if (!text)
        return false;
    auto parsed = ReadersManifest::fromJsonText(*text);
    return parsed && checkShowsReaders(*parsed);
}

// Which covers are unpacked; without it the next start unpacks them again, which costs time only.
void storeCoversSet(Preferences& preferences, const std::string& set) {
    if (Result<> stored = preferences.setString(std::string(PREF_COVERS), set); !stored)
        Log::warning("The covers will be unpacked again at the next start: " + stored.error());
}

// The cached catalogue replaced by one that did not come from the bucket's reply: the validators
// of that reply no longer describe it, and a 304 must never keep it as the bucket's.
Result<> storeBuiltInCatalogue(const std::string& text, const std::string& dataRoot) {
    if (Result<> cleared = CacheValidators{}.store(manifestValidatorsPath(dataRoot)); !cleared)
        return cleared;
    return writeToTextFile(text, manifestPath(dataRoot));
}

// The server's catalogue held against the cached one: a catalogue of thousands of readers is
// megabytes to compare, parse, check and sync, so all of it is done by the background work, and
// what the log says is left for its end, on the main thread. Once stored, the catalogue read here
// is the start's reading: the file is not read again.
struct CatalogueRefresh {
    std::string text;
    std::string cachedFile;
    // The reply's validators, kept beside the cached copy once it is the reply's.
    CacheValidators validators;
    std::string validatorsFile;
    bool unchanged = false;
    std::shared_ptr<CatalogueReading> stored;
    std::optional<std::string> version;
    std::string warning;
    std::string error;
};

void refreshCatalogue(CatalogueRefresh& r) {
    const Result<std::string> cached = readCachedCatalogue(r.cachedFile);
    if (cached && *cached == r.text) {
        r.unchanged = true;
        // The cached copy is this reply's: its validators may ask about it from now on.
        if (Result<> kept = r.validators.store(r.validatorsFile); !kept)
            r.warning = "Manifest.json validators not kept: " + kept.error();
        return;
    }
    auto parsed = ReadersManifest::fromJsonText(r.text);
    // Only a catalogue the screen can show replaces the cache; anything else would be stored and
    // then stop every later start the same way.
    if (!parsed) {
        r.warning = "Manifest.json from server is not a usable catalogue (" + parsed.error() +
                    "); the cached copy is used";
        return;
    }
    r.version = parsed->version;
    bool store = true;
    if (const Result<> shows = checkShowsReaders(*parsed); !shows) {
        // An empty library is a library all the same; readers that cannot be placed are not, and
        // must not push out a cached catalogue that has some.
        const bool cachedShows = cachedCatalogueShowsReaders(r.cachedFile);
        store = parsed->readers.empty() || !cachedShows;
        r.warning = "Manifest.json from server leaves nothing to show (" + shows.error() + ")" +
                    (store ? std::string() : "; the cached copy is used");
    }
    if (!store)
        return;
    // The old validators go first: a crash between the writes leaves a copy without them, which
    // the next start simply fetches whole.
    Result<> written = CacheValidators{}.store(r.validatorsFile);
    if (written)
        written = writeToTextFile(r.text, r.cachedFile);
    if (written)
        written = r.validators.store(r.validatorsFile);
    if (!written) {
        r.error = "Manifest.json could not be stored: " + written.error();
        return;
    }
    r.stored = std::make_shared<CatalogueReading>();
    r.stored->tree = buildDataTree(*parsed);
    r.stored->parsed = std::move(parsed);
}

std::string sizeAndVersion(std::size_t bytes, const std::optional<std::string>& version) {
    return std::to_string(bytes) + " bytes, version " + (version ? "\"" + *version + "\"" : "none");
}

// Whether the catalogue lists the kept download's reader at the version it was begun at.
bool isStillListed(const DataTree* tree, const PartialDownload& kept) {
    const size_t slash = kept.readerId.find('/');
    if (!tree || slash == std::string::npos)
        return false;
    const DataTree* level = tree->findSubItem(kept.readerId.substr(0, slash));
    const DataTree* item = level ? level->findSubItem(kept.readerId.substr(slash + 1)) : nullptr;
    return item && item->readerData && item->readerData->version.value_or(std::string()) == kept.version;
}

// Bytes a broken download kept are worth keeping only while the catalogue still lists that
// reader at that version, and not for ever. Finding them reads a folder for each reader, so that
// walk is the background work's; what it found is judged at a frame start against the catalogue
// shown then. A download started meanwhile owns its folder's bytes, record or not, and keeps them.
void dropStalePartialsOffTheFrame(BackgroundWork& background, BaseUtilsMono& owner,
                                  Ref<ReaderInstalls> installsRef, std::shared_ptr<const DataTree> tree,
                                  const std::string& dataRoot, int days) {
    auto kept = std::make_shared<std::vector<KeptDownload>>();
    background.run(
        Ref<BaseUtilsMono>(&owner), [kept, dataRoot] { *kept = findKeptDownloads(dataRoot); },
        [kept, self = Ref<BaseUtilsMono>(&owner), installsRef, tree, dataRoot, days] {
            if (!self.get())
                return;
            std::vector<fs::path> running;
            if (const ReaderInstalls* installs = installsRef.get()) {
                for (const std::string& id : installs->runningReaders()) {
                    if (const std::optional<std::string> folder = readerFolder(dataRoot, id))
                        running.push_back(fs::path(*folder).lexically_normal());
                }
            }
            std::erase_if(*kept, [&running](const KeptDownload& download) {
                return std::find(running.begin(), running.end(),
                                 fs::path(download.folder).lexically_normal()) != running.end();
            });
            dropStalePartials(*kept, days, secondsSinceEpoch(), [&tree](const PartialDownload& download) {
                return isStillListed(tree.get(), download);
            });
        });
}

// Parses the text and builds its tree, off the frame: a catalogue of thousands of readers takes
// longer to read than a frame lasts.
UntilCalled<bool> readOffTheFrame(BackgroundWork& background, JobOwner owner,
                                  std::shared_ptr<CatalogueReading> reading) {
    return offTheFrame(background, std::move(owner), [reading] {
        reading->parsed = ReadersManifest::fromJsonText(reading->text);
        if (*reading->parsed)
            reading->tree = buildDataTree(**reading->parsed);
    });
}

// Where a text request awaited in place leaves its answer; it lives in the awaiting routine.
struct TextAnswer {
    std::optional<Result<std::string>> value;
    TextCallback answered() {
        return [this](const std::string& text) { value.emplace(text); };
    }
    TextCallback failed() {
        return [this](const std::string& error) { value.emplace(Error{error}); };
    }
    Result<std::string> take() { return value ? std::move(*value) : Result<std::string>(Error{"no answer"}); }
};

// getUrl of a catalogue awaited in place, so the start-up goes on in the frame the answer came.
Routine getText(BaseUtilsMono& owner, const std::string& url, TextAnswer& answer) {
    Log::info("getUrl: " + url);
    HttpRequest request = HttpRequest::get(url);
    request.maxBodyBytes = MANIFEST_MAX_BYTES;
    request.maxSeconds = MANIFEST_MAX_SECONDS;
    return owner.webRequests().textRequest(std::move(request), answer.answered(), answer.failed());
}

// The installation of a covers archive over the covers it replaces: its record names the old
// files too, and once it is written they are deleted (unpacking keeps a file that exists), so a
// crash at any point leaves the folder either replaced whole or undone, never a mix.
class CoversReplacementRecord : public FolderInstallRecord {
  public:
    CoversReplacementRecord(FolderRemoval removal, std::string folder, std::vector<std::string> old)
        : FolderInstallRecord(std::move(removal), folder),
          m_folder(std::move(folder)),
          m_old(std::move(old)) {}

    Namer namesToRecord() const override {
        return [entryNames = FolderInstallRecord::namesToRecord(),
                old = m_old](const std::vector<ZipEntry>& entries) {
            std::vector<std::string> names = entryNames(entries);
            names.insert(names.end(), old.begin(), old.end());
            names.emplace_back(READER_ARCHIVE_NAME);
            return names;
        };
    }

  protected:
    // In the frame: the old files may go only once the record that names them is written.
    Result<std::unique_ptr<BackgroundCommit>> writeInBackground(
        const std::vector<std::string>& names) override {
        return InstallRecord::writeInBackground(names);
    }
    Result<> write(const std::vector<std::string>& names) override {
        Result<> written = FolderInstallRecord::write(names);
        if (written)
            for (const std::string& name : std::exchange(m_old, {}))
                removeListedFile(m_folder, name);
        return written;
    }

  private:
    std::string m_folder;
    std::vector<std::string> m_old;
};

// (A named function, not a lambda in the co_await: GCC 12 frees a coroutine's local that such a
// lambda captures.)
UntilCalled<bool> refreshOffTheFrame(BackgroundWork& background, JobOwner owner,
                                     std::shared_ptr<CatalogueRefresh> refresh) {
    return offTheFrame(background, std::move(owner), [refresh] { refreshCatalogue(*refresh); });
}

}  // namespace

bool CatalogueLoader::isChinaEdition() const {
    return m_services->appFacts->identifier().find(".cn") != std::string::npos;
}

bool CatalogueLoader::isStaging() const {
    return m_services->config.apiURL.find("stg-") != std::string::npos;
}

std::string CatalogueLoader::globalBucketURL() const {
    if (!m_globalBucketFromService.empty())
        return m_globalBucketFromService;
    return m_services->config.globalBucketURL;
}

std::string CatalogueLoader::bucketURL() const {
    if (isStaging())
        return globalBucketURL();
    if (isChinaEdition())
        return m_services->config.chinaBucketURL;
    return globalBucketURL();
}

std::string CatalogueLoader::builtInAssetLocation(const std::string& relativePath) const {
    const bool android = m_services->appFacts->platform() == AppPlatform::Android;
    return builtInAssetURL(m_services->assetsRoot, relativePath, android);
}

Routine CatalogueLoader::run(BaseUtilsMono& owner, CatalogueScreen screen) {
    // Without the program's services there is no data folder, and a relative name would land in
    // the working folder.
    if (m_services->dataRoot.empty())
        co_return;
    const std::string& dataRoot = m_services->dataRoot;
    Preferences& preferences = m_services->preferences;
    // A removal or installation that a crash cut short is finished or undone first, so the grid
    // never shows a reader installed with files missing.
    // Each callback operation is named before it is awaited: GCC 12 miscompiles a lambda written
    // inside the co_await.
    const auto finishInterrupted = [&](Callback done, TextCallback) {
        owner.folderRemoval().finishInterruptedChanges(dataRoot, done);
    };
    co_await untilDone(finishInterrupted);
    if (!isChinaEdition())
        co_await askForTheBucket(owner);

    owner.setPopupPanel(screen.popup.get());
    owner.setLoadingScreen(screen.loading.get());
    const std::string cached = manifestPath(dataRoot);
    if (!fileExists(cached)) {
        TextAnswer answer;
        co_await getText(owner, builtInAssetLocation(std::string(MANIFEST_FILE_NAME)), answer);
        Result<std::string> builtIn = answer.take();
        if (!builtIn)
            co_return;
        if (Result<> stored = storeBuiltInCatalogue(*builtIn, dataRoot); !stored) {
            Log::error("Manifest.json could not be stored: " + stored.error());
            co_return;
        }
    }
    m_refreshed.reset();
    co_await refreshCachedCatalogue(owner, screen);

    // The cached catalogue is read; one that does not read is replaced with the built-in one, once.
    bool builtInRestored = false;
    std::shared_ptr<CatalogueReading> reading;
    for (;;) {
        const std::string covers = coversFolder(dataRoot);
        if (!isInstalled(covers)) {
            const std::string source = builtInAssetLocation(std::string(COVERS_ARCHIVE_NAME));
            Log::info("Extract from : " + source + " to path : " + covers);
            const auto extractBuiltIn = [&](Callback done, TextCallback) {
                owner.downloadAndUnzipToDestination(source, covers, done, nullptr, owner.loadingScreen.get());
            };
            const Result<> extracted = co_await untilDone(extractBuiltIn);
            if (!extracted)
                co_return;
            // Again: a cell filled while the archive came in asked for a file that was missing or
            // half-written.
            if (CoverCache* cache = screen.covers.get())
                cache->dropUnder(covers);
            storeCoversSet(preferences, std::string(BUILT_IN_COVERS_SET));
            // The built-in covers are not the bucket's: nothing may keep them as its current ones.
            if (Result<> cleared = CacheValidators{}.store(coversValidatorsPath(dataRoot)); !cleared)
                Log::warning("Covers.zip validators not cleared: " + cleared.error());
        }

        if (m_refreshed) {
            reading = std::exchange(m_refreshed, nullptr);
            break;
        }
        const Result<std::string> text = readCachedCatalogue(cached);
        if (text) {
            Log::info("Reading Manifest.json: " + std::to_string(text->size()) + " bytes");
            reading = std::make_shared<CatalogueReading>();
            reading->text = *text;
            co_await readOffTheFrame(m_services->backgroundWork, Ref<BaseUtilsMono>(&owner), reading);
            if (*reading->parsed)
                break;
            Log::warning("Manifest.json is not a usable catalogue (" + reading->parsed->error() + ")");
        } else {
            Log::warning("Manifest.json cannot be read: " + text.error());
        }

        if (builtInRestored) {
            Log::error(
                "Manifest.json: the built-in catalogue is not usable either; the library cannot be shown");
            co_return;
        }
        builtInRestored = true;
        Log::warning("Manifest.json: replacing the cached catalogue with the built-in one");
        TextAnswer answer;
        co_await getText(owner, builtInAssetLocation(std::string(MANIFEST_FILE_NAME)), answer);
        Result<std::string> builtIn = answer.take();
        if (!builtIn) {
            Log::error("Manifest.json: the built-in catalogue cannot be read: " + builtIn.error());
            co_return;
        }
        if (Result<> stored = storeBuiltInCatalogue(*builtIn, dataRoot); !stored) {
            Log::error("Manifest.json could not be stored: " + stored.error());
            co_return;
        }
    }

    if (const Result<> shows = checkShowsReaders(**reading->parsed); !shows)
        Log::warning("Manifest.json leaves nothing to show (" + shows.error() + ")");
    const std::string version = (*reading->parsed)->version.value_or(std::string());
    auto tree = std::make_shared<DataTree>(std::move(reading->tree));
    if (screen.showCatalogue)
        screen.showCatalogue(std::move(*reading->parsed).value(), tree);
    reading.reset();
    dropStalePartialsOffTheFrame(m_services->backgroundWork, owner, screen.installs, tree, dataRoot,
                                 m_services->config.partialDownloadDays);

    const bool coversMatch = storedCoversSet(preferences) == version;
    if (coversMatch && screen.showFirstLevel)
        screen.showFirstLevel();
    // Covers unpacked from the bucket's archive are asked about with its validators: unchanged,
    // they stay (and count for this catalogue's version); changed, they are fetched as before.
    // Covers without validators (the built-in ones) go by the version alone, as they always did.
    CoversCheck check;
    co_await checkCovers(owner, coversMatch, check);
    if (check.unchanged) {
        storeCoversSet(preferences, version);
        if (!coversMatch && screen.showFirstLevel)
            screen.showFirstLevel();
        co_return;
    }
    if (coversMatch && !check.changed)
        co_return;
    if (coversMatch) {
        co_await replaceShownCovers(owner, screen, check.validators);
        co_return;
    }

    const std::string covers = coversFolder(dataRoot);
    // From here the covers on disk are no longer the ones the validators describe.
    if (Result<> cleared = CacheValidators{}.store(coversValidatorsPath(dataRoot)); !cleared)
        Log::warning("Covers.zip validators not cleared: " + cleared.error());
    const auto removeOldCovers = [&](Callback done, TextCallback) { owner.removeFilesInDir(covers, done); };
    co_await untilDone(removeOldCovers);
    // The new archive may bring other pictures under the same names.
    if (CoverCache* cache = screen.covers.get())
        cache->dropUnder(covers);
    Log::info("Downloading Covers.zip from bucket");
    const auto downloadCovers = [&](Callback done, TextCallback failed) {
        owner.downloadAndUnzipToDestination(coversArchiveURL(bucketURL()), covers, done, failed,
                                            owner.loadingScreen.get());
    };
    const Result<> downloaded = co_await untilDone(downloadCovers);
    // The grid comes first, not from the popup's action: a later popup (the version check's offer)
    // replaces this one and its action with it.
    if (screen.showFirstLevel)
        screen.showFirstLevel();
    if (downloaded) {
        storeCoversSet(preferences, version);
        if (Result<> kept = check.validators.store(coversValidatorsPath(dataRoot)); !kept)
            Log::warning("Covers.zip validators not kept: " + kept.error());
        co_return;
    }
    PopupDialog* popup = screen.popup.get();
    if (!popup) {
        Log::warning("Unable to update Covers! " + downloaded.error());
        co_return;
    }
    popup->show(
        tr("Unable to update Covers!"),
        trFormat("An error has occurred!\n\n{error}\n\nplease try again later.",
                 {{"error", downloaded.error()}}),
        [] {}, tr("Ok"), nullptr, tr("Cancel"));
}

Routine CatalogueLoader::askForTheBucket(BaseUtilsMono& owner) {
    const AppConfig& config = m_services->config;
    const std::string& endpoint = isStaging() ? config.bucketURLStagingEndpoint : config.bucketURLEndpoint;
    Log::info("postUrl: " + endpoint);
    HttpPairs form;
    form.emplace_back("appName", BUCKET_APP_NAME);
    TextAnswer answer;
    co_await owner.webRequests().textRequest(HttpRequest::postForm(endpoint, std::move(form)),
                                             answer.answered(), answer.failed());
    const Result<std::string> res = answer.take();
    if (!res) {
        Log::error("Error getting bucketUrl:" + res.error());
        co_return;
    }
    Log::info("getBucketURL result: " + *res);
    auto reply = GetBucketURLReturn::fromJsonText(*res);
    // An answer without a usable location must not leave the app without a bucket: the default one
    // is kept and start-up goes on.
    if (!reply) {
        Log::warning("getBucketURL: the reply does not read (" + reply.error() + "); keeping " +
                     globalBucketURL());
    } else if (!reply->location || reply->location->empty()) {
        Log::warning("getBucketURL: the reply has no location; keeping " + globalBucketURL());
    } else if (!isWebAddress(*reply->location)) {
        // A "file://" or other location would make the app read its catalogue and archives from
        // wherever the reply points, the device's own disk included.
        Log::warning("getBucketURL: the location is not an http or https address; keeping " +
                     globalBucketURL());
    } else {
        m_globalBucketFromService = bucketURLFromLocation(*reply->location);
    }
}

Routine CatalogueLoader::refreshCachedCatalogue(BaseUtilsMono& owner, const CatalogueScreen& screen) {
    const std::string& dataRoot = m_services->dataRoot;
    const std::string url = manifestURL(bucketURL());
    // Asked with the validators of the reply the cached copy came from: a 304 saves sending it.
    HttpRequest request = HttpRequest::get(url);
    request.headers = CacheValidators::load(manifestValidatorsPath(dataRoot)).conditionalHeaders();
    request.maxBodyBytes = MANIFEST_MAX_BYTES;
    request.maxSeconds = MANIFEST_MAX_SECONDS;
    Log::info("getUrl: " + url);
    owner.delayedCall(4, screen.resetGridScroll);
    const Result<Reply> fetched = co_await fetch(owner.httpClient.get(), std::move(request));
    if (LoadingOverlay* overlay = owner.loadingScreen.get())
        overlay->hide();
    if (!fetched) {
        Log::warning("Error fetching Manifest.json from server \n" + fetched.error());
        co_return;
    }
    if (fetched->statusCode() == 304) {
        Log::info("Manifest.json not modified on server: the cached copy is current");
        co_return;
    }
    auto refresh = std::make_shared<CatalogueRefresh>();
    refresh->text = fetched->body();
    refresh->cachedFile = manifestPath(dataRoot);
    refresh->validators = CacheValidators::of(*fetched->handle);
    refresh->validatorsFile = manifestValidatorsPath(dataRoot);
    co_await refreshOffTheFrame(m_services->backgroundWork, Ref<BaseUtilsMono>(&owner), refresh);
    if (refresh->unchanged) {
        Log::info("Got Manifest.json from server: " + std::to_string(refresh->text.size()) +
                  " bytes, the same as the cached copy");
        co_return;
    }
    Log::info("Got Manifest.json from server: " + sizeAndVersion(refresh->text.size(), refresh->version));
    if (!refresh->warning.empty())
        Log::warning(refresh->warning);
    if (!refresh->error.empty())
        Log::error(refresh->error);
    m_refreshed = std::move(refresh->stored);
}

Routine CatalogueLoader::replaceShownCovers(BaseUtilsMono& owner, const CatalogueScreen& screen,
                                            const CacheValidators& validators) {
    const std::string& dataRoot = m_services->dataRoot;
    const std::string covers = coversFolder(dataRoot);
    const std::string archive = readerArchiveDownloadPath(covers);
    Log::info("Downloading Covers.zip from bucket");
    HttpRequest request = HttpRequest::get(coversArchiveURL(bucketURL()));
    request.bodyFile = archive;
    const std::optional<std::uint64_t> room = downloadRoomAt(covers, owner.unpackLimits);
    request.maxBodyBytes = room;
    const Result<Reply> fetched = co_await fetch(owner.httpClient.get(), std::move(request));
    if (!fetched) {
        // The old covers are still whole and listed; their validators stay, so the next start asks
        // again.
        Log::warning("Covers.zip not updated; the covers on disk are kept: " +
                     withRoomTold(fetched.error(), room, owner.unpackLimits));
        co_return;
    }
    Result<std::vector<std::string>> old = readListFile(filesListPath(covers));
    if (!old) {
        Log::warning("Covers.zip not updated; the covers' list cannot be read: " + old.error());
        removeListedFile(covers, READER_ARCHIVE_NAME);
        co_return;
    }
    CoversReplacementRecord record(owner.folderRemoval(), covers, std::move(old).value());
    InstallPlan plan = owner.fileDownloads().folderArchivePlan(covers, record);
    plan.filesList = filesListPath(covers);
    // Unpacked beside the grid the child is using, not behind the loading screen.
    plan.progress = nullptr;
    Result<InstalledFiles> installed = InstalledFiles{};
    co_await install(std::move(plan), installed);
    if (installed) {
        if (Result<> kept = validators.store(coversValidatorsPath(dataRoot)); !kept)
            Log::warning("Covers.zip validators not kept: " + kept.error());
    } else if (isInstalled(covers)) {
        // Refused before a file was touched (not an archive, too large): the old covers stay.
        Log::warning("Covers.zip not updated; the covers on disk are kept: " + installed.error());
        removeListedFile(covers, READER_ARCHIVE_NAME);
    } else {
        // Undone: the next start finds the folder without covers and unpacks the built-in ones.
        Log::warning("Unable to update Covers! " + installed.error());
        if (Result<> cleared = CacheValidators{}.store(coversValidatorsPath(dataRoot)); !cleared)
            Log::warning("Covers.zip validators not cleared: " + cleared.error());
    }
    if (CoverCache* cache = screen.covers.get())
        cache->dropUnder(covers);
    if (screen.askAgainForCovers)
        screen.askAgainForCovers();
}

Routine CatalogueLoader::checkCovers(BaseUtilsMono& owner, bool coversMatch, CoversCheck& out) {
    const CacheValidators held = CacheValidators::load(coversValidatorsPath(m_services->dataRoot));
    // Covers without validators that belong to this version are kept, as they always were.
    if (held.empty() && coversMatch)
        co_return;
    HttpRequest request = HttpRequest::head(coversArchiveURL(bucketURL()));
    request.headers = held.conditionalHeaders();
    const Result<Reply> reply = co_await fetch(owner.httpClient.get(), std::move(request));
    if (!reply)
        co_return;
    if (reply->statusCode() == 304) {
        Log::info("Covers.zip not modified on server: the covers are current");
        out.unchanged = true;
        co_return;
    }
    out.changed = true;
    out.validators = CacheValidators::of(*reply->handle);
}

}  // namespace wf
