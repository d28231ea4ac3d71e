/*
 * Drives a window's keyboard focus directly through its key handler and checks what the drawing
 * area tells assistive technology after each step. Two buttons sit side by side in the scene, one
 * of them with a text child. Focus moves change the accessible label at once, while a press by key
 * shows up in the scene after an engine tick.
 */
#include "shell/gtk/desktop_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "shell/render/renderer.h"

namespace wf::test {
namespace {

// Empty when the drawing area's accessible label is `expected`, else what GTK reports.
std::string labelMismatch(GtkWidget* widget, const char* expected) {
    // GTK returns null on a match, otherwise a newly allocated string that the caller must free,
    // so it is copied before the release.
    char* error =
        gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, expected);
    std::string text = error ? error : "";
    g_free(error);
    return text;
}

TEST(DesktopWindowAccessibility, TheDrawingAreaIsANamedGroupThatSaysTheFocusedButton) {
    // GTK's test accessibility back end keeps the properties for checking, without a session bus.
    g_setenv("GTK_A11Y", "test", TRUE);
    // The variable above is set before GTK starts, so the test back end is chosen by the time the
    // window's widgets exist.
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    auto clock = std::make_shared<ManualClock>();
    Engine engine(clock, 1);
    Renderer renderer;
    std::vector<std::string> clicks;
    for (const auto& [name, offset] :
         {std::pair{"settings", Vec2{-200, 0}}, std::pair{"tab", Vec2{200, 0}}}) {
        GameObject* obj = engine.createObject(name);
        // Offsets of -200 and 200 with a width of 120 leave a gap of 280, giving the arrow keys a
        // clear left and right neighbour.
        obj->rect().centreIn({120, 80}, offset);
        obj->addComponent<Image>();
        obj->addComponent<Button>()->onClick = [&clicks](GameObject* pressed) {
            clicks.push_back(pressed->name());
        };
    }
    // Child 1 of the root is "tab", the second button made. Its text, not its object name, is the
    // label expected below; "settings" has no text and is announced by name.
    engine.createObject("label", engine.root()->child(1))->addComponent<Text>()->text = "Level 2";
    DesktopWindow window(engine, renderer, 800, 450);

    EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(window.canvas()), GTK_ACCESSIBLE_ROLE_GROUP));
    EXPECT_EQ(labelMismatch(window.canvas(), "Wrenfold"), "");
    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_Tab, false));
    EXPECT_EQ(labelMismatch(window.canvas(), "settings"), "");
    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_Tab, false));
    EXPECT_EQ(labelMismatch(window.canvas(), "Level 2"), "");
    // GDK reports Shift+Tab as this separate key value, so stepping backwards is tested with it.
    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_ISO_Left_Tab, true));
    EXPECT_EQ(labelMismatch(window.canvas(), "settings"), "");
    // The arrows step to the neighbour that way and say it the same.
    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_Right, false));
    EXPECT_EQ(labelMismatch(window.canvas(), "Level 2"), "");
    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_KP_Left, false));
    EXPECT_EQ(labelMismatch(window.canvas(), "settings"), "");

    EXPECT_TRUE(window.handleFocusKey(GDK_KEY_Return, false));
    clock->advance(1.0 / 60);
    engine.tick(1.0 / 60);
    EXPECT_EQ(clicks, std::vector<std::string>{"settings"});
    EXPECT_FALSE(window.handleFocusKey(GDK_KEY_a, false));
}

}  // namespace
}  // namespace wf::test
