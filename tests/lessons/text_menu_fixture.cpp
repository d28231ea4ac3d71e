/*
 * Drives the text-menu screen for the tests and reads back what it shows. build() makes the scene,
 * swaps in test data and ticks the engine once; after that, time moves only through frames(), so
 * animations advance in fixed steps. Clicks go straight to the menu's handler, and the queries
 * read the live scene and menu tree. Native calls land in one list on the bridge, in the order
 * they were made.
 */
#include "text_menu_fixture.h"

#include <functional>

#include "engine/button.h"
#include "engine/image.h"
#include "scenes/text_menu_scene.h"

namespace wf::lessontest {

namespace {

class RecordingNativeObject final : public NativeObject {
  public:
    RecordingNativeObject(RecordingNativeBridge& bridge, std::string className)
        : m_bridge(bridge), m_class(std::move(className)) {}
    void call(const std::string& method, const std::vector<std::string>& args) override {
        m_bridge.calls.push_back({m_class, method, args});
    }

  private:
    // The bridge must outlive this object; every call writes into its list.
    RecordingNativeBridge& m_bridge;
    std::string m_class;
};

// Walks depth first, parent before children, leaving out the starting item's own name. An entry
// still growing or shrinking is not counted, so let the animations settle first.
void collectShown(const MenuItem& item, std::vector<std::string>& out) {
    for (const auto& child : item.subItems) {
        if (UIMenuEntry* entry = child->uiMenuEntry.get()) {
            GameObject* visual = entry->visualPart();
            if (visual && visual->activeInHierarchy() && visual->localScale().x == 1.f)
                out.push_back(child->name);
        }
        collectShown(*child, out);
    }
}

}  // namespace

std::unique_ptr<NativeObject> RecordingNativeBridge::create(const std::string& className) {
    calls.push_back({className, "<create>", {}});
    // The attempt is already recorded, so a refused creation still shows up in calls.
    if (!canCreate)
        return nullptr;
    return std::make_unique<RecordingNativeObject>(*this, className);
}

TextMenuTest::TextMenuTest() = default;
TextMenuTest::~TextMenuTest() = default;

void TextMenuTest::build() {
    services.appFacts = facts;
    services.webViews = webViews;
    services.nativeViews = native;
    menu = buildTextMenuScene(engine, services);
    // Must come before the tick below, since the screen starts in its first frame.
    if (!customPaths.empty())
        menu->paths = customPaths;
    // Pictures of their own, so that the state icons can be told apart.
    auto* tmpl = menu->entryTemplate->getComponent<UIMenuEntry>();
    tmpl->iconMinimize = std::make_shared<Texture>();
    tmpl->iconMaximize = std::make_shared<Texture>();
    tmpl->iconContent = std::make_shared<Texture>();
    engine.tick(1.0 / 60);
}

void TextMenuTest::frames(int n, double dt) {
    for (int i = 0; i < n; ++i)
        engine.tick(dt);
}

GameObject* TextMenuTest::find(const std::string& path) const {
    return engine.root()->findChild(path);
}

MenuItem* TextMenuTest::node(const std::vector<std::string>& names) const {
    MenuItem* item = menu->rootMenuItem.get();
    for (const std::string& name : names) {
        // Once a name is not found, the result stays null through the remaining names.
        item = item ? item->findSubItem(name) : nullptr;
    }
    return item;
}

void TextMenuTest::click(MenuItem* item) {
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_NE(item, nullptr);
    UIMenuEntry* entry = item->uiMenuEntry.get();
    ASSERT_NE(entry, nullptr) << item->toString() << " has no entry";
    menu->onMenuEntryClick(entry);
    // 15 frames of 1/60 s make 0.25 s, just past the 0.2 s press.
    frames(15);
}

std::string TextMenuTest::title() const {
    return menu->m_titleText->text;
}

bool TextMenuTest::backShown() const {
    return menu->m_backBtn->gameObject()->activeSelf();
}

bool TextMenuTest::homeShown() const {
    return menu->m_homeBtn->gameObject()->activeSelf();
}

std::vector<std::string> TextMenuTest::tabLabels() const {
    std::vector<std::string> labels;
    GameObject* row = find("TextMenu/tabs");
    for (int i = 0; i < row->childCount(); ++i) {
        if (row->child(i)->activeSelf())
            labels.push_back(row->child(i)->getComponentInChildren<Text>()->text);
    }
    return labels;
}

std::vector<std::string> TextMenuTest::shownEntries() const {
    std::vector<std::string> out;
    collectShown(*menu->rootMenuItem, out);
    return out;
}

}  // namespace wf::lessontest
