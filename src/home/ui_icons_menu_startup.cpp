// Start-up of the home screen: which bucket, the catalogue refresh, the tree, the covers.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "catalogue/get_bucket_url_return.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "home/cover_cache.h"
#include "home/ui_icons_menu.h"
#include "platform/app_facts.h"
#include "platform/background_work.h"
#include "platform/preferences.h"
#include "services/text_files.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

bool isWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return startsWith("http://") || startsWith("https://");
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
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

bool cachedCatalogueShowsReaders(const std::string& file) {
    const Result<std::string> text = readTextFile(file);
    if (!text)
        return false;
    auto parsed = ReadersManifest::fromJsonText(*text);
    return parsed && checkShowsReaders(*parsed);
}

}  // namespace

void UIIconsMenu::configure(const AppServices& services) {
    this->services = &services;
    apiURL = services.config.apiURL;
    globalBucketURL = services.config.globalBucketURL;
    chinaBucketURL = services.config.chinaBucketURL;
    bucketURLEndpoint = services.config.bucketURLEndpoint;
    bucketURLStagingEndpoint = services.config.bucketURLStagingEndpoint;
    dataRoot = services.dataRoot;
    assetsRoot = services.assetsRoot;
    preferences = services.preferences;
    appFacts = services.appFacts;
    setWebServices(borrowed(services.http), borrowed(services.zip));
    unpackLimits.spareBytes = static_cast<std::uint64_t>(std::max(services.config.unpackSpareMegabytes, 0))
                              << 20;
    unpackLimits.maxRatio = static_cast<std::uint64_t>(std::max(services.config.unpackMaxRatio, 1));
    readerWebView.configure(services);
    configureInstallation(services.config);
    gateEveryExit = services.config.gateEveryExit;
}

bool UIIconsMenu::isChinaEdition() const {
    return appFacts && appFacts->identifier().find(".cn") != std::string::npos;
}

bool UIIconsMenu::isStaging() const {
    return apiURL.find("stg-") != std::string::npos;
}

std::string UIIconsMenu::bucketURL() const {
    if (isStaging())
        return globalBucketURL;
    if (isChinaEdition())
        return chinaBucketURL;
    return globalBucketURL;
}

std::string UIIconsMenu::builtInAssetLocation(const std::string& relativePath) const {
    const bool android = appFacts && appFacts->platform() == AppPlatform::Android;
    return builtInAssetURL(assetsRoot, relativePath, android);
}

const DataTree* UIIconsMenu::firstLevel() const {
    if (!rootMenu || rootMenu->subItems.empty())
        return nullptr;
    return rootMenu->subItems.front().get();
}

void UIIconsMenu::start() {
    originalSleepTimeOut = appFacts ? appFacts->sleepTimeout() : 0;
    if (GameObject* viewBase = m_ViewBase.get())
        viewBase->setActive(false);
    // A removal or installation that a crash cut short is finished or undone first, so the grid
    // never shows a reader installed with files missing.
    finishInterruptedChanges(dataRoot, [this] { askForTheBucket(); });
}

void UIIconsMenu::askForTheBucket() {
    if (isChinaEdition()) {
        init();
        return;
    }
    getBucketUrl([this] { init(); },
                 [this](const std::string& error) {
                     Log::error("Error getting bucketUrl:" + error);
                     init();
                 });
}

void UIIconsMenu::getBucketUrl(Callback onSuccess, TextCallback onError) {
    const std::string& endpoint = isStaging() ? bucketURLStagingEndpoint : bucketURLEndpoint;
    const std::vector<std::string> form{"appName", BUCKET_APP_NAME};
    postUrl(
        endpoint, form,
        [this, onSuccess](const std::string& res) {
            Log::info("getBucketURL result: " + res);
            auto reply = GetBucketURLReturn::fromJsonText(res);
            // An answer without a usable location must not leave the app without a bucket: the
            // default one is kept and start-up goes on.
            if (!reply) {
                Log::warning("getBucketURL: the reply does not read (" + reply.error() + "); keeping " +
                             globalBucketURL);
            } else if (!reply->location || reply->location->empty()) {
                Log::warning("getBucketURL: the reply has no location; keeping " + globalBucketURL);
            } else if (!isWebAddress(*reply->location)) {
                // A "file://" or other location would make the app read its catalogue and
                // archives from wherever the reply points, the device's own disk included.
                Log::warning("getBucketURL: the location is not an http or https address; keeping " +
                             globalBucketURL);
            } else {
                globalBucketURL = bucketURLFromLocation(*reply->location);
            }
            if (onSuccess)
                onSuccess();
        },
        std::move(onError));
}

void UIIconsMenu::init() {
    setPopupPanel(popupPanel.get());
    setLoadingScreen(m_loadingScreen.get());
    const std::string cached = manifestPath(dataRoot);

    if (fileExists(cached)) {
        getUrl(
            manifestURL(bucketURL()),
            [this, cached](const std::string& t) {
                Log::info("Got Manifest.json from server \n" + t);
                // Only a catalogue the screen can show replaces the cache; anything else would be
                // stored and then stop every later start the same way.
                auto fetched = ReadersManifest::fromJsonText(t);
                bool store = fetched.ok();
                if (!fetched) {
                    Log::warning("Manifest.json from server is not a usable catalogue (" + fetched.error() +
                                 "); the cached copy is used");
                } else if (const Result<> shows = checkShowsReaders(*fetched); !shows) {
                    // An empty library is a library all the same; readers that cannot be placed
                    // are not, and must not push out a cached catalogue that has some.
                    const bool cachedShows = cachedCatalogueShowsReaders(cached);
                    store = fetched->readers.empty() || !cachedShows;
                    Log::warning("Manifest.json from server leaves nothing to show (" + shows.error() + ")" +
                                 (store ? std::string() : "; the cached copy is used"));
                }
                if (store) {
                    if (Result<> stored = writeToTextFile(t, cached); !stored)
                        Log::error("Manifest.json could not be stored: " + stored.error());
                }
                readLocalManifestJsonAndInit();
            },
            [this](const std::string& e) {
                Log::warning("Error fetching Manifest.json from server \n" + e);
                readLocalManifestJsonAndInit();
            });
        delayedCall(4, [this] { resetGridScroll(); });
        return;
    }

    copyBuiltInManifest([this] { init(); }, nullptr);
}

void UIIconsMenu::readLocalManifestJsonAndInit() {
    const std::string covers = coversFolder(dataRoot);
    if (!isInstalled(covers)) {
        const std::string source = builtInAssetLocation(std::string(COVERS_ARCHIVE_NAME));
        Log::info("Extract from : " + source + " to path : " + covers);
        downloadAndUnzipToDestination(
            source, covers,
            [this, covers] {
                // Again: a cell filled while the archive came in asked for a file that was missing
                // or half-written.
                if (coverCache)
                    coverCache->dropUnder(covers);
                if (preferences)
                    preferences->setString(std::string(PREF_COVERS), std::string(BUILT_IN_COVERS_SET));
                readLocalManifestJsonAndInit();
            },
            nullptr, loadingScreen.get());
        return;
    }

    const Result<std::string> text = readTextFile(manifestPath(dataRoot));
    if (!text) {
        Log::warning("Manifest.json cannot be read: " + text.error());
        replaceCachedManifestWithBuiltIn();
        return;
    }
    Log::info(*text);
    readCatalogue(*text);
}

void UIIconsMenu::readCatalogue(std::string text) {
    // Shared by the work and its end; the work alone uses it until it returns.
    struct Reading {
        std::string text;
        std::optional<Result<ReadersManifest>> parsed;
        DataTree tree{std::string(ROOT_MENU_TITLE)};
    };
    auto reading = std::make_shared<Reading>();
    reading->text = std::move(text);
    auto work = [reading] {
        reading->parsed = ReadersManifest::fromJsonText(reading->text);
        if (*reading->parsed)
            reading->tree = buildDataTree(**reading->parsed);
    };
    BackgroundWork* background = services ? services->backgroundWork : nullptr;
    if (!background) {
        work();
        showCatalogue(std::move(*reading->parsed), std::move(reading->tree));
        return;
    }
    // A catalogue of thousands of readers takes longer to read than a frame lasts.
    background->run(std::move(work), [self = Ref<UIIconsMenu>(this), reading] {
        if (UIIconsMenu* menu = self.get())
            menu->showCatalogue(std::move(*reading->parsed), std::move(reading->tree));
    });
}

void UIIconsMenu::showCatalogue(Result<ReadersManifest> parsed, DataTree tree) {
    if (!parsed) {
        Log::warning("Manifest.json is not a usable catalogue (" + parsed.error() + ")");
        replaceCachedManifestWithBuiltIn();
        return;
    }
    if (const Result<> shows = checkShowsReaders(*parsed); !shows)
        Log::warning("Manifest.json leaves nothing to show (" + shows.error() + ")");
    readersManifest = std::move(parsed).value();
    rootMenu = std::make_shared<DataTree>(std::move(tree));

    showLeftMenu();
    LeftMenuClick(CONTENT_READERS);
    appVersionCheck(nullptr);

    const std::string version = readersManifest.version.value_or(std::string());
    if (preferences && storedCoversSet(*preferences) == version) {
        showFirstLevel();
        return;
    }
    refreshCovers();
}

void UIIconsMenu::copyBuiltInManifest(Callback next, TextCallback onError) {
    getUrl(
        builtInAssetLocation(std::string(MANIFEST_FILE_NAME)),
        [this, next = std::move(next)](const std::string& t) {
            if (Result<> stored = writeToTextFile(t, manifestPath(dataRoot)); !stored) {
                Log::error("Manifest.json could not be stored: " + stored.error());
                return;
            }
            next();
        },
        std::move(onError));
}

void UIIconsMenu::replaceCachedManifestWithBuiltIn() {
    if (m_builtInManifestRestored) {
        Log::error("Manifest.json: the built-in catalogue is not usable either; the library cannot be shown");
        return;
    }
    m_builtInManifestRestored = true;
    Log::warning("Manifest.json: replacing the cached catalogue with the built-in one");
    copyBuiltInManifest([this] { readLocalManifestJsonAndInit(); },
                        [](const std::string& e) {
                            Log::error("Manifest.json: the built-in catalogue cannot be read: " + e);
                        });
}

void UIIconsMenu::refreshCovers() {
    const std::string covers = coversFolder(dataRoot);
    removeFilesInDir(covers, [this, covers] {
        // The new archive may bring other pictures under the same names.
        if (coverCache)
            coverCache->dropUnder(covers);
        Log::info("Downloading Covers.zip from bucket");
        downloadAndUnzipToDestination(
            coversArchiveURL(bucketURL()), covers,
            [this] {
                if (preferences)
                    preferences->setString(std::string(PREF_COVERS),
                                           readersManifest.version.value_or(std::string()));
                showFirstLevel();
            },
            [this](const std::string& e) {
                // The grid comes now, not from the popup's action: a later popup (the version
                // check's offer) replaces this one and its action with it.
                showFirstLevel();
                UIPopup* popup = popupPanel.get();
                if (!popup) {
                    Log::warning("Unable to update Covers! " + e);
                    return;
                }
                popup->show(
                    "Unable to update Covers!",
                    "An error has occurred!\n\n" + e + "\n\nplease try again later.", [] {}, "Ok", nullptr,
                    "Cancel");
            },
            loadingScreen.get());
    });
}

void UIIconsMenu::showFirstLevel() {
    if (const DataTree* level = firstLevel())
        showMenuItems(level);
}

void UIIconsMenu::visitRefs(RefVisitor& visitor) {
    BaseUtilsMono::visitRefs(visitor);
    visitor(popupPanel);
    visitor(m_loadingScreen);
    visitor(m_ViewBase);
    visitor(templateIcon);
    visitor(gridLayout);
    visitor(gridScroll);
    visitor(iconsPanel);
    visitor(leftPanel);
    visitor(leftPanelBtnLabels);
    visitor(cam);
    visitor(statusIndicator);
    visitor(menuTabs);
    visitor(settingsPanel);
}

}  // namespace wf
