#include "lessons/lesson_changes.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "platform/preferences.h"
#include "services/app_services.h"
#include "services/text_files.h"
#include "services/until_landed.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

constexpr std::string_view INSTALLING_SUFFIX = ".installing";
constexpr std::string_view REMOVING_SUFFIX = ".removing";
constexpr std::string_view PART_SUFFIX = ".wf-part";

std::string changesFolder(const std::string& root) {
    return joinPath(root, LESSON_CHANGES_FOLDER);
}

// Deletes `path` and what an interrupted atomic write of it may have left beside it, unless a
// write under way holds that.
void removeWithPart(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(path, ec)) && fs::remove(path, ec))
        Log::info("Deleting " + path.string());
    AtomicFileWriter::removeUnlessHeld(AtomicFileWriter::temporaryNameFor(path));
}

bool isListed(const Preferences& preferences, const std::string& name) {
    const std::vector<std::string> listed = readPackageList(preferences);
    return std::find(listed.begin(), listed.end(), name) != listed.end();
}

// A leftover of an atomic write: "." + name + ".wf-part", or the same with a random ending when
// that name was taken.
bool isPartFile(const std::string& fileName) {
    return fileName.starts_with(".") && (fileName.ends_with(PART_SUFFIX) ||
                                         fileName.find(std::string(PART_SUFFIX) + ".") != std::string::npos);
}

void sweepPartFiles(const std::string& root) {
    // The readers' level folders and the covers are not a lesson's: a stopped reader download
    // keeps its bytes there for the next one to go on from. Not walking them also spares the frame
    // reading every reader's and cover's name.
    const std::vector<std::string> levelFolders = catalogueLevelFolders(root);
    std::error_code ec;
    std::vector<fs::path> parts;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if (relative == COVERS_FOLDER_NAME ||
            std::find(levelFolders.begin(), levelFolders.end(), relative) != levelFolders.end()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && isPartFile(it->path().filename().string()))
            parts.push_back(it->path());
    }
    // A write under way holds its temporary file by the same name (a catalogue or a list being
    // stored meanwhile, its sync on the disk thread): that one stays.
    for (const fs::path& part : parts)
        if (AtomicFileWriter::removeUnlessHeld(part))
            Log::info("Deleting " + part.string());
}

}  // namespace

std::string lessonInstallingRecord(const std::string& root, const std::string& name) {
    return joinPath(changesFolder(root), name + std::string(INSTALLING_SUFFIX));
}

std::string lessonRemovingRecord(const std::string& root, const std::string& name) {
    return joinPath(changesFolder(root), name + std::string(REMOVING_SUFFIX));
}

Result<> recordLessonInstalling(const std::string& root, const std::string& name,
                                const std::vector<std::string>& names) {
    std::error_code ec;
    fs::create_directories(changesFolder(root), ec);
    if (ec)
        return systemError("Cannot create folder " + changesFolder(root), ec.value());
    return writeToTextFile(names, lessonInstallingRecord(root, name));
}

void completeLessonInstalling(const std::string& root, const std::string& name) {
    std::error_code ec;
    if (!fs::remove(lessonInstallingRecord(root, name), ec) && ec)
        Log::warning("completeLessonInstalling: " + name + ": " + ec.message());
}

void deleteLessonFiles(const std::string& root, const std::vector<std::string>& names) {
    const std::vector<std::string> levelFolders = catalogueLevelFolders(root);
    for (const std::string& entry : names) {
        if (const std::optional<std::string> refusal = lessonEntryRefusal(entry, levelFolders)) {
            Log::warning("removeLessonContents: not deleting " + withControlsShown(entry) + ": " + *refusal);
            continue;
        }
        // The names come from an archive: one that leads out of the data root is not ours to delete.
        const std::optional<std::string> path = pathInsideRoot(root, entry);
        if (!path) {
            Log::warning("removeLessonContents: not deleting " + entry + ", it lies outside the data folder");
            continue;
        }
        removeWithPart(*path);
    }
}

namespace {

// What an undo deletes, self-contained for the disk thread: the recorded files, the package's lists
// when it is not listed (`listed`, read before), then the record.
void undoRecorded(const std::string& root, const std::string& name, bool listed) {
    const std::string record = lessonInstallingRecord(root, name);
    deleteLessonFiles(root, readTextFileToList(record).valueOr({}));
    if (!listed) {
        removeWithPart(joinPath(root, packageFilesList(name)));
        removeWithPart(joinPath(root, packageIndexList(name)));
    }
    std::error_code ec;
    fs::remove(record, ec);
}

}  // namespace

void undoLessonInstalling(const AppServices& services, const std::string& name) {
    const std::string& root = services.dataRoot;
    if (root.empty())
        return;
    Log::info("Undoing the unfinished download of lesson package " + name);
    undoRecorded(root, name, isListed(services.preferences, name));
}

Routine undoLessonInstallingOffTheFrame(const AppServices& services, std::string name) {
    if (services.dataRoot.empty())
        co_return;
    Log::info("Undoing the unfinished download of lesson package " + name);
    std::function<Result<>()> undo = [root = services.dataRoot, name,
                                      listed = isListed(services.preferences, name)] {
        undoRecorded(root, name, listed);
        return Result<>();
    };
    Result<> undone;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(undo)), undone);
}

void finishLessonChangesOnDisk(const std::string& root, Preferences& preferences) {
    // Without a data folder the records' names would be read in the working folder.
    if (root.empty())
        return;
    std::error_code ec;
    std::vector<fs::path> records;
    for (const auto& file : fs::directory_iterator(changesFolder(root), ec))
        records.push_back(file.path());
    std::sort(records.begin(), records.end());
    for (const fs::path& record : records) {
        const std::string fileName = record.filename().string();
        if (fileName.ends_with(INSTALLING_SUFFIX)) {
            const std::string name = fileName.substr(0, fileName.size() - INSTALLING_SUFFIX.size());
            // Listed: only the record's own deletion was cut short.
            if (isListed(preferences, name)) {
                completeLessonInstalling(root, name);
            } else {
                Log::info("Undoing the unfinished download of lesson package " + name);
                undoRecorded(root, name, false);
            }
        } else if (fileName.ends_with(REMOVING_SUFFIX)) {
            const std::string name = fileName.substr(0, fileName.size() - REMOVING_SUFFIX.size());
            Log::info("Finishing the removal of lesson package " + name);
            if (isListed(preferences, name))
                if (Result<> unlisted = removePackage(preferences, name); !unlisted) {
                    // Still listed: its files stay with it and the next start tries again.
                    Log::error("Finishing the removal of lesson package " + name + ": " + unlisted.error());
                    continue;
                }
            deleteLessonFiles(root, readTextFileToList(record.string()).valueOr({}));
            removeWithPart(joinPath(root, packageIndexList(name)));
            fs::remove(record, ec);
        }
    }
    sweepPartFiles(root);
}

namespace {

int& finishingsUnderWay() {
    static int count = 0;
    return count;
}

// Counts as under way from the routine's start to its end, however it ends.
class FinishingUnderWay {
  public:
    FinishingUnderWay() { ++finishingsUnderWay(); }
    ~FinishingUnderWay() { --finishingsUnderWay(); }
    FinishingUnderWay(const FinishingUnderWay&) = delete;
    FinishingUnderWay& operator=(const FinishingUnderWay&) = delete;
};

}  // namespace

Routine finishInterruptedLessonChanges(const AppServices& services) {
    if (services.dataRoot.empty())
        co_return;
    const FinishingUnderWay underWay;
    std::function<Result<>()> finish = [root = services.dataRoot, &preferences = services.preferences.get()] {
        finishLessonChangesOnDisk(root, preferences);
        return Result<>();
    };
    Result<> finished;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(finish)), finished);
}

bool lessonChangesFinishing() {
    return finishingsUnderWay() > 0;
}

}  // namespace wf
