#include "catalogue/data_tree.h"

#include <gtest/gtest.h>

#include "catalogue/readers_manifest.h"

namespace wf {
namespace {

ReaderData reader(const std::string& id, const std::string& version = "1") {
    ReaderData r;
    r.id = id;
    r.version = version;
    return r;
}

std::vector<std::string> childNames(const DataTree& node) {
    std::vector<std::string> names;
    for (const auto& child : node.subItems)
        names.push_back(child->name);
    return names;
}

TEST(DataTree, LevelsAndReadersKeepTheOrderOfFirstAppearance) {
    ReadersManifest m;
    m.readers = {reader("L/A"), reader("M/C"), reader("L/B")};
    DataTree root = buildDataTree(m);
    EXPECT_EQ(root.name, "Wrenfold");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"L", "M"}));
    const DataTree* l = root.findSubItem("L");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(childNames(*l), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(l->readerData.has_value());
    EXPECT_EQ(l->subItems[1]->readerData->id, "L/B");
    EXPECT_EQ(l->subItems[1]->parent, l);
    EXPECT_EQ(l->parent, &root);
    EXPECT_EQ(root.parent, nullptr);
}

TEST(DataTree, ASecondReaderAtTheSamePathReplacesTheFirst) {
    DataTree root("Wrenfold");
    root.add(reader("L/A", "1"));
    root.add(reader("L/A", "2"));
    ASSERT_EQ(root.subItems.size(), 1u);
    ASSERT_EQ(root.subItems[0]->subItems.size(), 1u);
    EXPECT_EQ(root.subItems[0]->subItems[0]->readerData->version, "2");
}

TEST(DataTree, NamesDifferingInCaseAreDifferentNodes) {
    DataTree root("Wrenfold");
    root.add(reader("L/a"));
    root.add(reader("l/A"));
    root.add(reader("L/A"));
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"L", "l"}));
    EXPECT_EQ(childNames(*root.findSubItem("L")), (std::vector<std::string>{"a", "A"}));
    EXPECT_EQ(root.findSubItem("LEVEL"), nullptr);
}

TEST(DataTree, PathsOfOtherShapes) {
    DataTree root("Wrenfold");
    root.add(reader("Loose"));     // no "/": a leaf straight under the root
    root.add(reader("L//A"));      // an empty part is a node of its own
    root.add(reader("L/B/C"));     // more parts build a deeper tree
    root.add(reader("X"), "P/Q");  // an explicit path wins over the id
    ReaderData noId;
    root.add(noId);

    const DataTree* loose = root.findSubItem("Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->readerData.has_value());
    EXPECT_TRUE(loose->subItems.empty());

    const DataTree* l = root.findSubItem("L");
    EXPECT_EQ(childNames(*l), (std::vector<std::string>{"", "B"}));
    EXPECT_EQ(l->findSubItem("")->findSubItem("A")->readerData->id, "L//A");
    const DataTree* c = l->findSubItem("B")->findSubItem("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->toString(), "Wrenfold > L > B > C");
    EXPECT_EQ(root.findSubItem("P")->findSubItem("Q")->readerData->id, "X");
    EXPECT_FALSE(root.findSubItem("")->readerData->id.has_value());

    // findPath walks the same parts back down, and finds nothing where add placed nothing.
    const std::vector<std::pair<std::string, const DataTree*>> paths = {
        {"Loose", loose},
        {"L//A", l->findSubItem("")->findSubItem("A")},
        {"L/B/C", c},
        {"L", l},
        {"", root.findSubItem("")},
        {"L/B/D", nullptr},
        {"Loose/A", nullptr},
        {"l/B/C", nullptr},
    };
    for (const auto& [path, node] : paths)
        EXPECT_EQ(root.findPath(path), node) << path;
}

TEST(DataTree, FindOrCreateReturnsTheExistingChild) {
    DataTree root("R");
    DataTree& a = root.findOrCreateSubItem("a");
    EXPECT_EQ(&root.findOrCreateSubItem("a"), &a);
    EXPECT_EQ(root.subItems.size(), 1u);
    EXPECT_EQ(a.toString(), "R > a");
    EXPECT_EQ(root.toString(), "R");
}

TEST(DataTree, MovingTheRootKeepsChildrenPointingAtIt) {
    DataTree built("Wrenfold");
    built.add(reader("L/A"));
    DataTree moved = std::move(built);
    EXPECT_EQ(moved.subItems[0]->parent, &moved);
    DataTree assigned("other");
    assigned.findOrCreateSubItem("old");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.subItems[0]->parent, &assigned);
    EXPECT_EQ(assigned.subItems[0]->subItems[0]->toString(), "Wrenfold > L > A");
    // Look-ups by name follow the children they were moved with, and forget the replaced ones.
    EXPECT_EQ(assigned.findSubItem("old"), nullptr);
    assigned.add(reader("L/B"));
    ASSERT_EQ(assigned.subItems.size(), 1u) << "L/B joins the level it was moved with";
    EXPECT_EQ(assigned.findSubItem("L")->subItems.size(), 2u);
}

}  // namespace
}  // namespace wf
