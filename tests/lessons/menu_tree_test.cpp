// The lesson menu's tree: cutting paths into nodes, look-ups, the path text, and the tree that
// the built-in lesson list makes.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "lessons/menu_item.h"
#include "lessons/text_menu_lessons.h"

namespace wf {
namespace {

// Keeps the children's order, so comparing the result checks the order as well as the names.
std::vector<std::string> childNames(const MenuItem& item) {
    std::vector<std::string> names;
    for (const auto& child : item.subItems)
        names.push_back(child->name);
    return names;
}

// Every branch child of every node comes before the node's first leaf child.
void expectBranchesBeforeLeaves(const MenuItem& item) {
    // Set at the first leaf and never cleared within a node; a branch found after that is a
    // failure. Each recursive call starts with its own flag, so the rule holds among siblings and
    // not across levels.
    bool leafSeen = false;
    for (const auto& child : item.subItems) {
        if (child->hasChildren())
            EXPECT_FALSE(leafSeen) << child->toString() << " follows a leaf";
        else
            leafSeen = true;
        expectBranchesBeforeLeaves(*child);
    }
}

// Gives each path as its own link, too. The caller owns the root, and pointers to nodes below it
// are good only as long as it lives.
std::unique_ptr<MenuItem> builtInTree() {
    auto root = std::make_unique<MenuItem>("Wrenfold");
    for (const std::string& path : builtInLessonPaths())
        root->add(path, path);
    return root;
}

TEST(MenuTreeTest, AddCutsAPathIntoNodesAndKeepsTheWholePathOnTheLast) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> rootChildren;
        std::string probe;  // names below the root, "/"-separated
        // What the probed node must hold as its link: empty for a node that only lies on the way
        // to others.
        std::string probeLink;
        size_t probeChildren;
    };
    // In the second case A/B starts as a leaf and gets a child D later; it must keep the link it
    // had. In the case with an empty path, that path must add no node at all.
    const Case cases[] = {
        // The file name makes no node: the book's folder is the leaf.
        {{"A/B/index.html"}, {"A"}, "A/B", "A/B/index.html", 0},
        {{"A/B/index.html", "A/C/index.html", "A/B/D/index.html"}, {"A"}, "A/B", "A/B/index.html", 1},
        // The same path twice makes no second node.
        {{"A/B/index.html", "A/B/index.html"}, {"A"}, "A", "", 1},
        // A path without "/" names its own leaf.
        {{"Loose", "A/index.html"}, {"Loose", "A"}, "Loose", "Loose", 0},
        {{"", "A/index.html"}, {"A"}, "A", "A/index.html", 0},
        // Names are compared exactly: case makes a second node.
        {{"a/x/index.html", "A/x/index.html"}, {"a", "A"}, "A/x", "A/x/index.html", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front());
        MenuItem root("Root");
        for (const std::string& p : c.paths)
            root.add(p);
        EXPECT_EQ(childNames(root), c.rootChildren);
        const MenuItem* item = &root;
        size_t from = 0;
        // Takes the probe apart at its slashes. For "A/B" the first round looks up "A" and moves
        // from to 2; the second finds no slash, so substr takes the rest, "B", and from becomes 4,
        // past the size of 3, which ends the loop. A name that isn't found ends it early with
        // null.
        while (item && from <= c.probe.size()) {
            const size_t slash = c.probe.find('/', from);
            item = item->findSubItem(c.probe.substr(from, slash - from));
            from = slash == std::string::npos ? c.probe.size() + 1 : slash + 1;
        }
        // Must stop the test here, as the next checks read through the pointer.
        ASSERT_NE(item, nullptr) << c.probe;
        EXPECT_EQ(item->URLlink, c.probeLink);
        EXPECT_EQ(item->subItems.size(), c.probeChildren);
    }
}

TEST(MenuTreeTest, LookUpsAndThePathText) {
    MenuItem root("Wrenfold");
    root.add("Level 1/Readers 1-9/Sam’s Cat/index.html", "Level 1/Readers 1-9/Sam’s Cat/index.html");
    // The level exists already, so this has to return that node and not a new one; the same
    // address and a count still at 1 show it.
    MenuItem& level = root.findOrCreateSubItem("Level 1");
    EXPECT_EQ(&level, root.subItems.front().get());
    EXPECT_EQ(root.subItems.size(), 1u);
    // Neither another case nor the beginning of a name is a match.
    EXPECT_EQ(root.findSubItem("level 1"), nullptr);
    EXPECT_EQ(root.findSubItem("Level"), nullptr);

    MenuItem* book = level.findSubItem("Readers 1-9")->findSubItem("Sam’s Cat");
    ASSERT_NE(book, nullptr);
    // Two steps up from the book: first its group, then the level.
    EXPECT_EQ(book->parent->parent, &level);
    EXPECT_EQ(root.toString(), "Wrenfold");
    EXPECT_EQ(level.toString(), "Wrenfold > Level 1");
    EXPECT_EQ(book->toString(), "Wrenfold > Level 1 > Readers 1-9 > Sam’s Cat");
    // Made by hand and never attached: its own name only.
    EXPECT_EQ(MenuItem("Alone").toString(), "Alone");
}

// The list's order is fixed by position: 26 books of Level 1 at 0 to 25 and their cards at 26, 25
// books of Level 2 at 27 to 51 and cards at 52, 25 readers of Level 3 at 53 to 77 and cards at 78,
// then the songs at 79.
TEST(MenuTreeTest, BuiltInListHasTheThreeLevelsAndTheSongsInOrder) {
    const auto& paths = builtInLessonPaths();
    // Titles: letters, blanks, commas, full stops, question marks and typographic apostrophes.
    const std::regex book(R"(Level [12]/Readers \d+-\d+/([A-Za-z ,.?]|’)+/index\.html)");
    const std::regex reader3(R"(Level 3/Readers/Reader (\d+)/index\.html)");
    int books = 0, level3 = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        std::smatch m;
        // The whole path has to match, not a part of it. The typographic apostrophe takes several
        // bytes in UTF-8, so the pattern has it as an alternative of its own beside the bracket,
        // which matches single chars. Flash cards and songs match neither pattern and are checked
        // by position below.
        if (std::regex_match(paths[i], book)) {
            ++books;
        } else if (std::regex_match(paths[i], m, reader3)) {
            // Counts up before comparing, so the first match must be Reader 1 and each later one
            // the next number, without gaps or leading zeros.
            EXPECT_EQ(m[1].str(), std::to_string(++level3));
        }
    }
    EXPECT_EQ(books, 26 + 25);
    EXPECT_EQ(level3, 25);
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that the
    // path begins with this prefix.
    EXPECT_EQ(paths[0].rfind("Level 1/Readers 1-9/", 0), 0u);
    EXPECT_EQ(paths[26], "Level 1/FlashCards/index.html");
    EXPECT_EQ(paths[27].rfind("Level 2/Readers 1-9/", 0), 0u);
    EXPECT_EQ(paths[52], "Level 2/FlashCards/index.html");
    EXPECT_EQ(paths[78], "Level 3/FlashCards/index.html");
    EXPECT_EQ(paths[79], "Songs/index.html");
}

TEST(MenuTreeTest, BuiltInTreeHasItsLevelsGroupsAndBooks) {
    const std::unique_ptr<MenuItem> tree = builtInTree();
    const MenuItem& root = *tree;
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Level 1", "Level 2", "Level 3", "Songs"}));
    // These references point into the tree, which the unique_ptr above keeps alive to the end of
    // the test.
    const MenuItem& l1 = *root.findSubItem("Level 1");
    const MenuItem& l2 = *root.findSubItem("Level 2");
    const MenuItem& l3 = *root.findSubItem("Level 3");
    EXPECT_EQ(childNames(l1),
              (std::vector<std::string>{"Readers 1-9", "Readers 10-18", "Readers 19-26", "FlashCards"}));
    EXPECT_EQ(childNames(l2),
              (std::vector<std::string>{"Readers 1-9", "Readers 10-18", "Readers 19-25", "FlashCards"}));
    EXPECT_EQ(childNames(l3), (std::vector<std::string>{"Readers", "FlashCards"}));

    struct Group {
        const MenuItem* level;
        std::string name;
        size_t books;
    };
    // The sizes follow from the ranges in the names, both ends included: 19-26 holds 8 books and
    // 19-25 holds 7, which gives 9 + 9 + 8 = 26 for Level 1 and 25 for Level 2.
    for (const Group& g :
         {Group{&l1, "Readers 1-9", 9}, Group{&l1, "Readers 10-18", 9}, Group{&l1, "Readers 19-26", 8},
          Group{&l2, "Readers 1-9", 9}, Group{&l2, "Readers 10-18", 9}, Group{&l2, "Readers 19-25", 7},
          Group{&l3, "Readers", 25}}) {
        SCOPED_TRACE(g.level->name + " > " + g.name);
        const MenuItem* group = g.level->findSubItem(g.name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->subItems.size(), g.books);
        for (const auto& b : group->subItems) {
            EXPECT_FALSE(b->hasChildren()) << b->name;
            // Puts the link together again from the names on the way down, so a book hung under
            // the wrong group would show here.
            EXPECT_EQ(b->URLlink, g.level->name + "/" + g.name + "/" + b->name + "/index.html");
        }
    }
    const MenuItem& level3Readers = *l3.findSubItem("Readers");
    EXPECT_EQ(level3Readers.subItems.front()->name, "Reader 1");
    // Sorted as text, "Reader 9" would come last; Reader 25 at the end shows that the list's order
    // is kept.
    EXPECT_EQ(level3Readers.subItems.back()->name, "Reader 25");
    // These paths have no folder below the one named here, so that folder is itself the leaf and
    // carries the link.
    for (const MenuItem* leaf : {root.findSubItem("Songs"), l1.findSubItem("FlashCards"),
                                 l2.findSubItem("FlashCards"), l3.findSubItem("FlashCards")}) {
        EXPECT_FALSE(leaf->hasChildren()) << leaf->toString();
        EXPECT_FALSE(leaf->URLlink.empty());
    }
    expectBranchesBeforeLeaves(root);
}

}  // namespace
}  // namespace wf
