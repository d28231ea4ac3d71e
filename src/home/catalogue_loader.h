#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ref.h"
#include "engine/routine.h"
#include "services/app_services.h"
#include "services/cache_validators.h"
#include "services/callbacks.h"

namespace wf {

class BaseUtilsMono;
struct CatalogueReading;
class CoverCache;
class DataTree;
class LoadingOverlay;
class PopupDialog;
class ReaderInstalls;
struct ReadersManifest;

// What the start-up uses of the screen it fills, and what it reports to it. Empty callbacks are
// skipped; the references read as empty once their objects have gone.
struct CatalogueScreen {
    // Tells that the covers could not be updated; without one it is only logged.
    Ref<PopupDialog> popup;
    // The progress of the requests and of unpacking the covers.
    Ref<LoadingOverlay> loading;
    // Told when the pictures under the covers folder change; null in a scene without covers.
    std::shared_ptr<CoverCache> covers;
    // The installations: the bytes that readers downloading now have kept are theirs.
    Ref<ReaderInstalls> installs;
    // The catalogue is read: the screen keeps it and shows its menu; the grid waits for
    // showFirstLevel.
    std::function<void(ReadersManifest manifest, std::shared_ptr<DataTree> tree)> showCatalogue;
    // The covers on disk are this catalogue's (or the last that could be had): the first level.
    Callback showFirstLevel;
    // A while after the catalogue is asked for, the grid's scroll goes back to its start.
    Callback resetGridScroll;
    // Covers replaced under a shown grid: the cells ask for their pictures again.
    Callback askAgainForCovers;
};

// The home screen's start-up as one routine: interrupted changes finished, the bucket asked for,
// the catalogue refreshed (or the built-in one restored), read off the main thread, handed to the
// screen, then the covers brought up to the catalogue's version and the first level shown. It runs
// as a routine of the behaviour whose requests, unpacking and removals it uses, so it ends with it.
class CatalogueLoader {
  public:
    // The form field the bucket-URL service knows this app by.
    static constexpr const char* BUCKET_APP_NAME = "duduziv";

    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    Routine run(BaseUtilsMono& owner, CatalogueScreen screen);

    bool isChinaEdition() const;
    bool isStaging() const;
    // The bucket in force: staging always reads the global bucket (as the bucket-URL service
    // answered it), the China edition its own bucket.
    std::string bucketURL() const;
    // Where a built-in asset is read from on this platform.
    std::string builtInAssetLocation(const std::string& relativePath) const;

  private:
    // Asks the bucket-URL service; a usable answer replaces the global bucket.
    Routine askForTheBucket(BaseUtilsMono& owner);
    // The catalogue the bucket has, stored over the cached one when the screen can show it and
    // differs from it; once stored, `m_refreshed` is its reading, so the start reads no file again.
    Routine refreshCachedCatalogue(BaseUtilsMono& owner, const CatalogueScreen& screen);
    // What the bucket says of the covers on disk, asked with the validators they came with.
    struct CoversCheck {
        bool unchanged = false;  // a 304: the covers are current
        bool changed = false;    // an answer with other validators: fetch them again
        // The answer's validators, kept once the covers it names are unpacked.
        CacheValidators validators;
    };
    Routine checkCovers(BaseUtilsMono& owner, bool coversMatch, CoversCheck& out);
    // The bucket's changed covers for the ones the grid shows: the old ones stay until the new
    // archive is here whole, then are replaced by it in one recorded installation.
    Routine replaceShownCovers(BaseUtilsMono& owner, const CatalogueScreen& screen,
                               const CacheValidators& validators);
    std::string globalBucketURL() const;

    NotNull<const AppServices> m_services{noServices()};
    // The bucket-URL service's answer; until then the settings' global bucket.
    std::string m_globalBucketFromService;
    std::shared_ptr<CatalogueReading> m_refreshed;
};

}  // namespace wf
