/*
 * Builds the fixed list of 80 page paths that the text menu turns into its tree. Title tables for
 * the first two levels are joined with their level and group names, while the third level's
 * readers are simply numbered. The slashes decide how deep a page sits and the order of appending
 * decides the order on screen. The list is made on the first request and shared from then on.
 */
#include "lessons/text_menu_lessons.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace wf {

namespace {

// Titles of the decodable readers, group by group. A title never holds "/", which would cut it
// into two menu levels.
constexpr std::string_view LEVEL1_READERS1TO9[] = {
    "Sam’s Cat",        "Can a Pig Dig?", "Big Red Hen",  "Hop, Bug, Hop.", "Tap the Pan",
    "Pip Sat on a Mat", "Dad’s Big Hat",  "Is It a Dog?", "Ten Red Pegs",
};
constexpr std::string_view LEVEL1_READERS10TO18[] = {
    "Fish and Chips", "Shh, Beth.",    "The Duck Is Stuck",   "Get Up, Jim.",  "A Fox in a Box",
    "Can Ben Run?",   "Mum’s Hot Bun", "The Pup and the Cup", "Six Wet Ducks",
};
constexpr std::string_view LEVEL1_READERS19TO26[] = {
    "Zoe and the Moth",  "Night Light",         "Rain on the Train", "A Goat in a Boat",
    "Sing, Sing, Sing.", "Who Is in the Shed?", "Chip’s Long Trip",  "The Thick Fog",
};
constexpr std::string_view LEVEL2_READERS1TO9[] = {
    "The Queen’s Green Cake", "Moon, Spoon, Soon.", "Where Is My Coat?",
    "Fern’s Birthday",        "A Storm at Sea",     "The Snail Trail",
    "Blue Glue, New Shoe",    "Dragon in the Shop", "Can You Hear the Deer?",
};
constexpr std::string_view LEVEL2_READERS10TO18[] = {
    "Clown Town",          "Roy’s Noisy Toys", "Jay Plays Away",        "The Lighthouse Keeper",
    "Is It Fair, Claire?", "Purple Turtle",    "Pitch, Patch, Stitch.", "The Dream Team",
    "Who Woke the Owl?",
};
constexpr std::string_view LEVEL2_READERS19TO25[] = {
    "The Lost Crown",
    "Bright Kites",
    "Grace’s Race",
    "Phil’s Photo",
    "Dawn, Yawn, Lawn.",
    "Where Did the Ship Go?",
    "Goodnight, Little Star.",
};

struct Group {
    std::string_view folder;
    std::span<const std::string_view> titles;
};

// The size must match what is appended: 26 readers plus flashcards, 25 plus flashcards, 25 plus
// flashcards, then the songs, so 27 + 26 + 26 + 1 = 80. One path more makes at() throw; one fewer
// leaves an empty string at the end of the list.
std::array<std::string, 80> makePaths() {
    std::array<std::string, 80> paths;
    size_t next = 0;
    auto level = [&](const std::string& levelName, std::initializer_list<Group> groups) {
        for (const Group& g : groups) {
            for (std::string_view title : g.titles)
                paths.at(next++) =
                    levelName + "/" + std::string(g.folder) + "/" + std::string(title) + "/index.html";
        }
        // UITextButtonsMenu::entryClicked looks for "flashcards" in the lowered title of a leaf to
        // choose its page, so this word must stay in the path.
        paths.at(next++) = levelName + "/FlashCards/index.html";
    };
    level("Level 1", {{"Readers 1-9", LEVEL1_READERS1TO9},
                      {"Readers 10-18", LEVEL1_READERS10TO18},
                      {"Readers 19-26", LEVEL1_READERS19TO26}});
    level("Level 2", {{"Readers 1-9", LEVEL2_READERS1TO9},
                      {"Readers 10-18", LEVEL2_READERS10TO18},
                      {"Readers 19-25", LEVEL2_READERS19TO25}});
    for (int n = 1; n <= 25; ++n)
        paths.at(next++) = "Level 3/Readers/Reader " + std::to_string(n) + "/index.html";
    paths.at(next++) = "Level 3/FlashCards/index.html";
    paths.at(next++) = "Songs/index.html";
    return paths;
}

}  // namespace

const std::array<std::string, 80>& builtInLessonPaths() {
    static const std::array<std::string, 80> paths = makePaths();
    return paths;
}

}  // namespace wf
