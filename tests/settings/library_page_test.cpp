// The Library page reads the disk on a worker and fills itself only at a frame's start, when the
// reading is handed back; until the first reading is in, it says that it is reading.

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "engine/text.h"
#include "platform/thread_background_work.h"
#include "settings/ui_library_page.h"
#include "settings_fixture.h"

namespace wf::test {
namespace {

class LibraryPageTest : public SettingsTest {
  protected:
    LibraryPageTest() {
        auto manifest = ReadersManifest::fromJsonText(
            R"({"version":"1","readers":[{"id":"Level 1/Whole"},{"id":"Level 1/Absent"}]})");
        EXPECT_TRUE(manifest) << manifest.error();
        menu->useCatalogue(*manifest, buildDataTree(*manifest));
        services.dataRoot = dir.path().string();
        services.backgroundWork = &background;
        writeFile(dir / "Level 1/Whole/files.txt", "index.html\n");
        writeFile(dir / "Level 1/Whole/index.html", std::string(2000, 'h'));
        library = panel->m_library.get();
    }
    std::string freeSpace() const { return library->m_freeSpaceTxt->text; }
    GameObject* level0() const { return library->m_levelRows->findChild("level0"); }

    TempDir dir;
    ThreadBackgroundWork background;
    UILibraryPage* library = nullptr;
};

TEST_F(LibraryPageTest, TheDiskIsReadOnAWorkerAndShownAtTheNextFrameStart) {
    library->refresh();
    EXPECT_EQ(freeSpace(), "Reading what is on this device\xE2\x80\xA6");
    EXPECT_EQ(level0(), nullptr);
    ASSERT_TRUE(background.waitUntilIdle(std::chrono::seconds(20))) << "the reading never returned";
    EXPECT_EQ(level0(), nullptr) << "filled on the worker's thread";

    // The program polls its workers at the start of every frame.
    background.poll();
    ASSERT_NE(level0(), nullptr);
    EXPECT_TRUE(level0()->activeSelf());
    const Text* summary = level0()->findChild("summary")->getComponent<Text>();
    EXPECT_EQ(summary->text.rfind("Level 1: 1 of 2 readers installed, 2 KB", 0), 0u) << summary->text;
    EXPECT_EQ(freeSpace().rfind("Free space on this device: ", 0), 0u) << freeSpace();

    // A later reading keeps the page as it was until the new one is in.
    writeFile(dir / "Level 1/Absent/files.txt", "");
    library->refresh();
    EXPECT_EQ(freeSpace().rfind("Free space on this device: ", 0), 0u) << freeSpace();
    ASSERT_TRUE(background.waitUntilIdle(std::chrono::seconds(20)));
    background.poll();
    EXPECT_EQ(summary->text.rfind("Level 1: 2 of 2 readers installed", 0), 0u) << summary->text;
}

}  // namespace
}  // namespace wf::test
