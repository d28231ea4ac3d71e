#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"

namespace wf {
namespace {

// The kinds that every frame asks each object for are kept aside as they are added; the answer
// must stay the one a search of the components in order gives.
TEST(GetComponentTest, GivesTheFirstOfAKindInTheOrderAddedAlsoInACopy) {
    Engine engine{std::make_shared<ManualClock>(), 1};
    GameObject* obj = engine.createObject("obj");
    obj->addComponent<Button>();
    EXPECT_EQ(obj->getComponent<Text>(), nullptr);
    EXPECT_EQ(obj->getComponent<LayoutGroup>(), nullptr);

    auto* grid = obj->addComponent<GridLayout>();
    auto* vertical = obj->addComponent<VerticalLayout>();
    auto* text = obj->addComponent<Text>();
    obj->addComponent<Text>();
    auto* image = obj->addComponent<Image>();
    obj->addComponent<Image>();
    auto* mask = obj->addComponent<RectMask>();
    obj->addComponent<RectMask>();
    auto* field = obj->addComponent<InputField>();
    obj->addComponent<InputField>();

    EXPECT_EQ(obj->getComponent<LayoutGroup>(), grid) << "a kind derived from the one asked for";
    EXPECT_EQ(obj->getComponent<LinearLayout>(), vertical);
    EXPECT_EQ(obj->getComponent<Text>(), text);
    EXPECT_EQ(obj->getComponent<Image>(), image);
    EXPECT_EQ(obj->getComponent<RectMask>(), mask);
    EXPECT_EQ(obj->getComponent<InputField>(), field);

    const GameObject* copy = instantiate(obj);
    EXPECT_EQ(copy->getComponent<LayoutGroup>(), copy->component(1));
    EXPECT_EQ(copy->getComponent<Text>(), copy->component(3));
    EXPECT_EQ(copy->getComponent<Image>(), copy->component(5));
    EXPECT_EQ(copy->getComponent<RectMask>(), copy->component(7));
    EXPECT_EQ(copy->getComponent<InputField>(), copy->component(9));
}

}  // namespace
}  // namespace wf
