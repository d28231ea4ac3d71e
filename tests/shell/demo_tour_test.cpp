#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "../platform/temp_dir.h"
#include "platform/stb_image_decoder.h"

namespace wf::test {
namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

Picture load(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    const auto decoded = StbImageDecoder().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    Picture picture;
    if (decoded) {
        picture.width = (*decoded)->width;
        picture.height = (*decoded)->height;
        picture.rgba = (*decoded)->rgba;
    }
    return picture;
}

// Distinct colours in a region given in fractions of the picture: a blank or single-panel
// screen has a handful, drawn covers have thousands.
size_t coloursIn(const Picture& p, double x0, double y0, double x1, double y1) {
    std::set<std::uint32_t> seen;
    for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); y += 2)
        for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); x += 2)
            seen.insert(p.at(x, y));
    return seen.size();
}

double meanDifference(const Picture& a, const Picture& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return 255;
    double total = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        total += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return total / static_cast<double>(a.rgba.size());
}

// The whole demo, as `make demo` runs it without a display: the stand-in on loopback, the sample
// bucket, the app in a window under Xvfb driven by the tour script.
TEST(DemoTour, DownloadsAndOpensAReaderAndComesBackHome) {
    TempDir dir;
    const std::string command = "WF_DEMO_TOUR=1 WF_DEMO_OUT='" + dir.path().string() + "' timeout 240 " +
                                WF_SOURCE_DIR "/scripts/demo.sh '" WF_BINARY_DIR "' > '" +
                                (dir / "demo.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << readFile(dir / "demo.out");

    const char* shots[] = {"1-start",
                           "2-grid",
                           "3-download-question",
                           "4-progress",
                           "5-installed",
                           "6-reader-open",
                           "7-home-again",
                           "8-settings-question",
                           "9-settings-links",
                           "10-settings-display",
                           "11-settings-library",
                           "12-settings-about",
                           "13-home-from-menu"};
    for (const char* shot : shots)
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(shot) + ".png"))) << shot;

    const Picture grid = load(dir / "2-grid.png");
    ASSERT_EQ(grid.width, 1280);
    ASSERT_EQ(grid.height, 720);
    // The covers fill the middle of the screen.
    EXPECT_GT(coloursIn(grid, 0.2, 0.25, 0.95, 0.9), 500u);

    const Picture installed = load(dir / "5-installed.png");
    const Picture reader = load(dir / "6-reader-open.png");
    const Picture home = load(dir / "7-home-again.png");
    // The reader's page covers the home screen, and its quit button brings the home screen back.
    EXPECT_GT(meanDifference(installed, reader), 20.0);
    EXPECT_LT(meanDifference(installed, home), meanDifference(installed, reader) / 4);
    // The page's frame at 1280 x 720 is 39,0 1202 x 720: the backdrop shows as a bar on each side,
    // and the page reaches neither edge.
    const std::uint32_t backdrop = reader.at(5, 360);
    for (const int y : {10, 360, 710}) {
        EXPECT_EQ(reader.at(20, y), backdrop) << "left bar, y " << y;
        EXPECT_EQ(reader.at(1262, y), backdrop) << "right bar, y " << y;
        EXPECT_EQ(reader.at(1275, y), backdrop) << "right bar, y " << y;
        EXPECT_NE(reader.at(45, y), backdrop) << "page, y " << y;
        EXPECT_NE(reader.at(1235, y), backdrop) << "page, y " << y;
    }

    // Past the grown-ups' question the links page replaces the keypad.
    EXPECT_GT(meanDifference(load(dir / "8-settings-question.png"), load(dir / "9-settings-links.png")), 2.0);

    const std::string requests = readFile(dir / "requests.log");
    EXPECT_NE(requests.find("GET /Rivadiv/Level%201/Sam%e2%80%99s%20Cat.zip 200"), std::string::npos)
        << requests;

    // One start: the lesson screens are reached from the home screen's settings panel, and each
    // one's home control comes back to the reader library.
    const std::string log = readFile(dir / "app.log");
    const size_t menu = log.find("Scene: menu");
    const size_t homeFromMenu = log.find("Scene: home", menu);
    const size_t lessons = log.find("Scene: lessons", homeFromMenu);
    const size_t homeFromLessons = log.find("Scene: home", lessons);
    EXPECT_NE(homeFromLessons, std::string::npos) << log;
    EXPECT_EQ(log.find("Assets: "), log.rfind("Assets: ")) << "a second start";
    EXPECT_GT(coloursIn(load(dir / "13-home-from-menu.png"), 0.2, 0.25, 0.95, 0.9), 500u) << "no covers";

    // The text menu's tour: a book's page over the list, and the list again at the root level.
    for (const char* shot :
         {"menu-1-level", "menu-2-group", "menu-3-book", "menu-4-flashcards", "menu-5-root"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(shot) + ".png"))) << shot;
    const Picture group = load(dir / "menu-2-group.png");
    const Picture book = load(dir / "menu-3-book.png");
    const Picture level = load(dir / "menu-1-level.png");
    const Picture root = load(dir / "menu-5-root.png");
    EXPECT_GT(meanDifference(group, book), 10.0);
    EXPECT_GT(meanDifference(level, root), 1.0);
    EXPECT_LT(meanDifference(level, root), meanDifference(group, book));

    // The lesson package browser's tour: the downloaded package listed, its pages, a page in the
    // web view, and the list again after back twice.
    for (const char* shot :
         {"lessons-0-url", "lessons-1-list", "lessons-2-pages", "lessons-3-page", "lessons-4-list-again"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(shot) + ".png"))) << shot;
    const Picture lessonList = load(dir / "lessons-1-list.png");
    const Picture lessonPage = load(dir / "lessons-3-page.png");
    const Picture lessonListAgain = load(dir / "lessons-4-list-again.png");
    EXPECT_GT(meanDifference(lessonList, lessonPage), 10.0);
    EXPECT_LT(meanDifference(lessonList, lessonListAgain), 1.0);
    EXPECT_NE(requests.find("GET /Rivadiv/lessons/lesson-2.zip 200"), std::string::npos) << requests;

    // The Spanish start: the Library page's tabs, buttons and level rows in Spanish, and none of
    // their English texts left.
    EXPECT_EQ(load(dir / "es-settings-library.png").width, 1280);
    const std::string spanish = readFile(dir / "es-scene.txt");
    for (const char* shown : {"text=\"Biblioteca\"", "text=\"Eliminar todos los libros\"",
                              "text=\"Comprobar los libros\"", " libros instalados"})
        EXPECT_NE(spanish.find(shown), std::string::npos) << shown << "\n" << spanish;
    for (const char* english : {"text=\"Library\"", "text=\"Remove all readers\"", "readers installed"})
        EXPECT_EQ(spanish.find(english), std::string::npos) << english;
}

}  // namespace
}  // namespace wf::test
