/*
 * Runs the lessons screen without a display, against a data folder, a preferences database and a
 * local cloud server over a bucket folder, all set up by the constructor. The screen itself
 * appears only with build() or startScreen(), so a test can lay down files and preferences first;
 * taps, frames and downloads need it to exist. Input is queued on the engine and takes effect when
 * a frame ticks, and waits keep ticking frames until a condition holds. Results are read back from
 * the object tree, the disk and the shared log.
 */
#include "lessons_fixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "../platform/guarded_wait.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_download.h"
#include "lessons/main_o.h"
#include "platform/poll_hooks.h"
#include "scenes/lessons_scene.h"

namespace wf::test {

namespace fs = std::filesystem;

const fs::path SAMPLE_LESSONS = fs::path(WF_BINARY_DIR) / "sample/bucket/Rivadiv/lessons";

LessonsTest::LessonsTest() {
    dataRoot = root / "data";
    bucketDir = root / "bucket";
    fs::create_directories(dataRoot);
    fs::create_directories(bucketDir / "lessons");
    // The samples are copied so that a test can add or change archives in its own bucket without
    // touching the build's. If one is missing, the expectation records the hint and copy_file then
    // throws.
    for (const char* name : {"lesson-1.zip", "lesson-2.zip"}) {
        EXPECT_TRUE(fs::exists(SAMPLE_LESSONS / name)) << "build the sample_bucket target";
        fs::copy_file(SAMPLE_LESSONS / name, bucketDir / "lessons" / name);
    }
    prefs = std::make_unique<SqlitePreferences>(dataRoot / "preferences.sqlite");
    CloudConfig cloudConfig;
    cloudConfig.port = 0;
    cloudConfig.bucketDir = bucketDir.string();
    cloud = std::make_unique<CloudServer>(cloudConfig);
    const Result<> started = cloud->start();
    EXPECT_TRUE(started) << started.error();
}

LessonsTest::~LessonsTest() {
    // The engine was given a raw pointer to http through the poll hooks, so it goes first. The
    // server stops last, once nothing is left that could send to it.
    engine.reset();
    http.reset();
    cloud->stop();
}

// Starts the screen and also waits for changes left over from an earlier run. A test that needs to
// see the state before those finish calls startScreen() directly.
void LessonsTest::build() {
    startScreen();
    runUntil([] { return !lessonChangesFinishing(); }, "the start's leftovers finished");
}

void LessonsTest::startScreen() {
    // Assigning alone would build the new engine while the old one was still alive. Resetting
    // first also ends the old scene before the services it was built on are replaced below.
    engine.reset();
    engine = std::make_unique<Engine>(clock, 7, budgetClock);
    attachPollHooks(*engine, http.get());
    services = std::make_unique<AppServices>(config, navigator);
    if (backgroundWork)
        services->backgroundWork = *backgroundWork;
    services->dataRoot = dataRoot.string();
    services->http = *http;
    services->zip = zip;
    services->preferences = *prefs;
    services->appFacts = facts;
    services->webViews = webViews;
    lessons = buildLessonsScene(*engine, *services);
    frames(1);
}

// Test time moves only here, in steps of 1/60 s for clock and engine alike, so 60 frames are one
// second however long they really take.
void LessonsTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        clock->advance(1.0 / 60);
        engine->tick(1.0 / 60);
    }
}

// Each step runs a frame and then sleeps 1 ms, which gives background threads and the server real
// time to work. A timeout records a failure with the log and returns false, but does not stop the
// test.
bool LessonsTest::runUntil(const std::function<bool()>& done, const char* what) {
    const auto result = waitFor(what, done, [&] {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    if (!result)
        ADD_FAILURE() << result.message() << "\n" << log->text();
    return static_cast<bool>(result);
}

// Counts the log lines that end a download, whether it succeeded, failed, was refused or was
// cancelled. The log keeps earlier endings, so callers compare the count with one taken before
// they start.
size_t LessonsTest::downloadEndings() const {
    return log->count("Files List ") + log->count("Webrequest Http Error: ") +
           log->count("Webrequest Network Error: ") + log->count("UnZipToDestination: ") +
           log->count("Webrequest refused: ") + log->count("Webrequest cancelled: ");
}

void LessonsTest::startDownload(const std::string& url) {
    tap("Lessons/topBar/download");
    ASSERT_TRUE(shown("Lessons/zipUrlPanel"));
    GameObject* field = find("Lessons/zipUrlPanel/panel/field");
    ASSERT_NE(field, nullptr);
    engine->queueText(field, url);
    tap("Lessons/zipUrlPanel/panel/ok");
    EXPECT_FALSE(shown("Lessons/zipUrlPanel")) << "the panel closes at once";
}

// With one earlier download of the same address, sent is 1 and must be 2 straight after the taps.
// A refused address therefore fails here.
void LessonsTest::download(const std::string& url) {
    const size_t sent = log->count("SendingWebRequest: " + url);
    const size_t ended = downloadEndings();
    startDownload(url);
    EXPECT_EQ(log->count("SendingWebRequest: " + url), sent + 1);
    // A new ending line is not enough: the screen must also have stopped reporting a download, or
    // the next step could start too early.
    runUntil([&] { return downloadEndings() > ended && !lessons->downloads.downloading(); },
             "the download to end");
}

// Calls the screen directly instead of tapping, then waits, because the removal may still be under
// way when the call returns.
void LessonsTest::removePackage(const std::string& lessonId) {
    lessons->removeLessonContents(lessonId);
    removalEnded(lessonId);
}

bool LessonsTest::removalEnded(const std::string& lessonId) {
    return runUntil([&] { return !lessonRemovalUnderWay(lessonId); }, "the removal to end");
}

std::string LessonsTest::popupBody() const {
    if (!shown("Lessons/Popup/overlay"))
        return "<no popup>";
    GameObject* body = find("Lessons/Popup/overlay/panel/body");
    Text* text = body ? body->getComponent<Text>() : nullptr;
    return text ? text->text : "<no body>";
}

void LessonsTest::closePopup() {
    tap("Lessons/Popup/overlay/panel/buttons/ok");
    runUntil([&] { return !shown("Lessons/Popup/overlay"); }, "the popup to close");
}

// Walks the path one name at a time from the root's children; the root's own name is not part of
// it. The first child with a matching name wins, hidden or not, and a missing part gives null.
GameObject* LessonsTest::find(const std::string& path) const {
    GameObject* obj = nullptr;
    size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* parent = first ? engine->root() : obj;
        obj = nullptr;
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (parent->child(i)->name() == part) {
                obj = parent->child(i);
                break;
            }
        }
        if (!obj || slash == std::string::npos)
            return obj;
        first = false;
        start = slash + 1;
    }
    return obj;
}

bool LessonsTest::shown(const std::string& path) const {
    GameObject* obj = find(path);
    return obj && obj->activeInHierarchy();
}

// A hidden target fails the test, as a user could not press it. The click is only queued, and the
// frame that follows delivers it.
void LessonsTest::tap(const std::string& path) {
    GameObject* obj = find(path);
    ASSERT_NE(obj, nullptr) << path;
    ASSERT_TRUE(obj->activeInHierarchy()) << path << " is hidden";
    engine->queueClick(obj);
    frames(1);
}

// A hidden container gives an empty list. Inactive children and those without a text are skipped,
// so there can be fewer labels than children.
std::vector<std::string> LessonsTest::labels(const std::string& containerPath) const {
    std::vector<std::string> out;
    GameObject* container = find(containerPath);
    if (!container || !container->activeInHierarchy())
        return out;
    for (int i = 0; i < container->childCount(); ++i) {
        GameObject* thumb = container->child(i);
        if (thumb->activeSelf())
            if (Text* t = thumb->getComponentInChildren<Text>(true))
                out.push_back(t->text);
    }
    return out;
}

std::string LessonsTest::title() const {
    return lessons->m_titleText ? lessons->m_titleText->text : "<none>";
}

}  // namespace wf::test
