#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/app_services.h"
#include "services/base_utils_mono.h"

namespace wf {

struct ReaderData;

// Where one reader's installation stands. A cell shows it by reader id; what the grid shows as
// installed still comes from the files on disk (isInstalled).
struct ReaderInstallState {
    enum class Phase { Idle, Sizing, Downloading, Installed, Failed };
    Phase phase = Phase::Idle;
    // While the archive is fetched, the fraction received; empty before and once it is unpacking.
    std::optional<float> progress;
    // Why it failed; the text the Oops popup shows.
    std::string error;
};

// Every reader installation of the home screen, one object owning the whole transaction: the size
// cache, the screen's sleep inhibit while any runs, and per reader one routine that records the
// folder's change, fetches the archive to disk, checks it against the unpack limits, unpacks it
// over frames, copies the extra pictures in, writes files.txt once, stores the version and
// completes the record. A failure or a cancel undoes what the record names before it is reported,
// so the folder is either installed whole or holds nothing of it. It shows nothing: the screen
// observes `changed`. Its routines die with its object; a start afterwards undoes what they left.
class ReaderInstalls : public Cloneable<ReaderInstalls, BaseUtilsMono> {
  public:
    using State = ReaderInstallState;
    using Phase = ReaderInstallState::Phase;

    // One reader of the catalogue; the entry lives in the catalogue tree for the process.
    struct Reader {
        std::string levelName;
        std::string itemName;
        const ReaderData* data = nullptr;
        // level name + "/" + reader name, the key of every call below.
        std::string id() const { return levelName + "/" + itemName; }
    };

    // The pictures the reader's injected controls address beside each page: built-in sources and
    // their targets in the reader folder, in the order files.txt lists them.
    static const std::array<std::string, 8> EXTRA_FILE_SOURCES;
    static const std::array<std::string, 8> EXTRA_FILE_TARGETS;

    // The facilities, roots and limits.
    void configure(const AppServices& services);
    // The bucket in force, asked at each size query and start (the start-up may change it).
    std::function<std::string()> bucketURL;

    // The archive's size by HEAD, asked once per archive and kept, a failure (-1) too. An answer
    // already known comes at once; meanwhile the reader is Sizing and another ask for it is
    // dropped, so two quick taps give one answer.
    void size(const Reader& reader, SizeCallback callBack);
    // Starts the installation; a reader already downloading is left alone (logged).
    void start(const Reader& reader);
    // What a stopped download leaves of its archive: the bytes received so far and their record,
    // for the next download to go on from (as a cut leaves them), or nothing.
    enum class Keep { Partial, Nothing };
    // Stops a running installation: the request is aborted or the unpacking stops, what was
    // written is undone, and the reader goes back to Idle.
    void cancel(const std::string& readerId, Keep keep = Keep::Partial);
    State state(const std::string& readerId) const;
    // Readers downloading now.
    std::size_t running() const { return m_runs.size(); }
    // Their ids, in order.
    std::vector<std::string> runningReaders() const;

    // After every change of a reader's state: each change of phase once, and each frame the
    // download's progress moves.
    std::function<void(const std::string& readerId)> changed;

  private:
    struct Run {
        bool cancelled = false;
        Keep keep = Keep::Partial;
    };

    Routine install(Reader reader, std::string url, std::string folder, std::shared_ptr<Run> run);
    // The missing extras copied in, then files.txt with `archiveNames` and every extra that is
    // there; the error text, empty when it worked.
    Routine addExtrasAndList(std::string folder, std::vector<std::string> archiveNames, std::string& error);
    std::string archiveURL(const Reader& reader) const;
    void setState(const std::string& id, State state);
    void holdAwake(bool running);
    std::string builtInAssetLocation(const std::string& relativePath) const;

    NotNull<const AppServices> m_services{noServices()};
    std::map<std::string, int64_t> m_sizes;  // by archive URL
    std::map<std::string, State> m_states;
    std::map<std::string, std::shared_ptr<Run>> m_runs;
    std::optional<int> m_sleepBefore;  // the screen's time-out while downloads hold it awake
};

}  // namespace wf
