// The Library page reads the disk on a worker and fills itself only at a frame's start, when the
// reading is handed back; until the first reading is in, it says that it is reading.

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "engine/input/button_focus.h"
#include "engine/scroll_rect.h"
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
        services.backgroundWork = background;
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

    // The program drains the hand-back at the start of every frame.
    HandBack::program().drain();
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
    HandBack::program().drain();
    EXPECT_EQ(summary->text.rfind("Level 1: 2 of 2 readers installed", 0), 0u) << summary->text;
}

// Eight levels are more than the page shows: Down from the first level's button walks to the last
// one's, each brought into the list's view, and Up walks back to the top.
TEST_F(LibraryPageTest, ALongLibraryScrollsToTheLevelTheKeyboardFocusReaches) {
    std::string readers;
    for (int level = 1; level <= 8; ++level)
        readers += std::string(readers.empty() ? "" : ",") + R"({"id":"Level )" + std::to_string(level) +
                   R"(/Book"})";
    auto manifest = ReadersManifest::fromJsonText(R"({"version":"1","readers":[)" + readers + "]}");
    ASSERT_TRUE(manifest) << manifest.error();
    menu->useCatalogue(*manifest, buildDataTree(*manifest));
    // The reading runs in the frame that asks for it.
    InlineBackgroundWork inFrame;
    services.backgroundWork = inFrame;
    panel->Show();
    panel->showPanel(4);
    frames(20);
    for (const char digit : std::to_string(panel->adultQn[0] / panel->adultQn[1]))
        press("Settings/overlay/panel/pages/gate/keypad/" + std::string(1, digit));
    press("Settings/overlay/panel/pages/gate/keypad/OK");
    frames(20);
    ASSERT_FALSE(gate()->activeSelf());

    auto* scroll = find("Settings/overlay/panel/pages/library/levels")->getComponent<ScrollRect>();
    auto button = [&](int level) {
        return library->m_levelRows->findChild("level" + std::to_string(level) + "/downloadAll");
    };
    auto inView = [&](int level) {
        return scroll->viewportCanvasRect().contains(button(level)->canvasRect().center());
    };
    ASSERT_NE(button(7), nullptr);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.f);
    EXPECT_FALSE(inView(7));

    ButtonFocus focus(engine);
    focus.setFocused(button(0));
    for (int level = 1; level < 8; ++level) {
        focus.moveToward(FocusDirection::Down);
        ASSERT_EQ(focus.focused(), button(level)) << "step " << level;
    }
    frames(2);
    EXPECT_TRUE(inView(7));
    EXPECT_FALSE(inView(0));
    for (int level = 6; level >= 0; --level)
        focus.moveToward(FocusDirection::Up);
    frames(2);
    EXPECT_EQ(focus.focused(), button(0));
    EXPECT_TRUE(inView(0));
    EXPECT_FALSE(inView(7));
}

}  // namespace
}  // namespace wf::test
