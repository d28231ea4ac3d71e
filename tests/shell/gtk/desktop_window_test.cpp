// The program's window: pointer presses reach the scene through the window-to-canvas mapping.

#include "shell/gtk/desktop_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "engine/behaviour.h"
#include "engine/button.h"
#include "engine/canvas_fit.h"
#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/time.h"
#include "gtk_test_support.h"
#include "shell/render/renderer.h"

namespace wf {
namespace {

using test::pumpFor;
using test::pumpUntil;

// The widget's first event controller of `type` (GTK_TYPE_GESTURE_DRAG, ...), or null.
template <typename T>
T* controllerOf(GtkWidget* widget, GType type) {
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    T* found = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !found; ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(controller, type))
            found = reinterpret_cast<T*>(controller);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return found;
}

GtkGestureDrag* dragGesture(GtkWidget* widget) {
    return controllerOf<GtkGestureDrag>(widget, GTK_TYPE_GESTURE_DRAG);
}

// A canvas that is not the default size, with a small button away from its centre: a press mapped
// through any other canvas size misses it.
TEST(DesktopWindowTest, PressAtAButtonsPixelsReachesItAtEveryWindowSize) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    Engine engine(std::make_shared<ManualClock>(), 1);
    engine.setCanvasSize({1280, 720});
    GameObject* button = engine.createObject("Target");
    button->rect().anchorMin = button->rect().anchorMax = {0, 0};
    button->rect().size = {80, 80};
    button->rect().anchoredPosition = {1000, 200};
    int clicks = 0;
    button->addComponent<Button>()->onClick = [&](GameObject*) { ++clicks; };
    engine.tick(1.0 / 60);
    const auto corners = button->canvasCorners();
    const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    Renderer renderer;

    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{1000, 800}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        DesktopWindow window(engine, renderer, width, height);
        window.present();
        ASSERT_TRUE(pumpUntil([&] { return window.width() == width && window.height() == height; }, 5.0));
        GtkGestureDrag* drag = dragGesture(window.canvas());
        ASSERT_NE(drag, nullptr);

        const Vec2 pixel = CanvasFit::fit(engine.canvasSize(), width, height).toWindow(centre);
        clicks = 0;
        g_signal_emit_by_name(drag, "drag-begin", static_cast<double>(pixel.x), static_cast<double>(pixel.y));
        g_signal_emit_by_name(drag, "drag-end", 0.0, 0.0);
        EXPECT_TRUE(pumpUntil([&] { return clicks > 0; }, 5.0))
            << "the press at " << pixel.x << "," << pixel.y;
        EXPECT_EQ(clicks, 1);
        window.close();
        pumpUntil([] { return !g_main_context_pending(nullptr); }, 5.0);
    }
}

// A text field "name" above a button: the two controls Tab goes between.
struct FieldAndButton {
    InputField* field;
    GameObject* button;
};
FieldAndButton fieldAboveButton(Engine& engine, const std::string& buttonName,
                                std::function<void(GameObject*)> onClick) {
    GameObject* fieldObj = engine.createObject("name");
    fieldObj->rect().centreIn({400, 80}, {0, 100});
    fieldObj->addComponent<Image>();
    GameObject* button = engine.createObject(buttonName);
    button->rect().centreIn({200, 80}, {0, -100});
    button->addComponent<Image>();
    button->addComponent<Button>()->onClick = std::move(onClick);
    return {fieldObj->addComponent<InputField>(), button};
}

// Tab and the arrows reach a text field as well as the buttons, and Ctrl+V pastes the clipboard at
// its caret.
TEST(DesktopWindowTest, TabFocusesAFieldThatTakesTypingAndThePastedClipboard) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    auto clock = std::make_shared<ManualClock>();
    Engine engine(clock, 1);
    const FieldAndButton controls = fieldAboveButton(engine, "send", [](GameObject*) {});
    InputField* field = controls.field;
    GameObject* send = controls.button;
    Renderer renderer;
    DesktopWindow window(engine, renderer, 800, 450);
    const auto frame = [&] {
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
    };

    ASSERT_TRUE(window.handleFocusKey(GDK_KEY_Tab, false));
    EXPECT_EQ(window.input().focusedField(), field);
    window.input().typeText("Ann ");
    frame();
    gdk_clipboard_set_text(gtk_widget_get_clipboard(window.canvas()), "Lee");
    window.pasteClipboard();
    EXPECT_TRUE(pumpUntil(
        [&] {
            frame();
            return field->text() == "Ann Lee";
        },
        5.0))
        << field->text();
    EXPECT_EQ(field->caret(), field->text().size());

    // In the field Left and Right are the caret's; Down goes on to the button below.
    EXPECT_FALSE(window.handleFocusKey(GDK_KEY_Left, false));
    EXPECT_EQ(window.input().focusedField(), field);
    ASSERT_TRUE(window.handleFocusKey(GDK_KEY_Down, false));
    EXPECT_EQ(window.input().focusedObject(), send);
    ASSERT_TRUE(window.handleFocusKey(GDK_KEY_Up, false));
    EXPECT_EQ(window.input().focusedField(), field);

    // On to the button: typing goes nowhere, and Enter presses it rather than editing.
    ASSERT_TRUE(window.handleFocusKey(GDK_KEY_Tab, false));
    EXPECT_EQ(window.input().focusedField(), nullptr);
    EXPECT_EQ(window.input().focusedObject(), send);
    EXPECT_FALSE(field->focused);
}

// A popup that opens over the focused button (the question a focused cover's Enter brings up)
// takes the keys: neither Enter, Space nor typing reaches what it covers.
TEST(DesktopWindowTest, KeysPressNothingUnderACover) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    auto clock = std::make_shared<ManualClock>();
    Engine engine(clock, 1);
    int presses = 0;
    const FieldAndButton controls = fieldAboveButton(engine, "cell", [&](GameObject*) { ++presses; });
    InputField* field = controls.field;
    GameObject* fieldObj = field->gameObject();
    GameObject* cell = controls.button;
    GameObject* cover = engine.createObject("popup");
    cover->rect().stretchToParent();
    cover->addComponent<Image>();
    cover->setActive(false);
    Renderer renderer;
    DesktopWindow window(engine, renderer, 800, 450);
    auto* keys = controllerOf<GtkEventControllerKey>(window.canvas(), GTK_TYPE_EVENT_CONTROLLER_KEY);
    ASSERT_NE(keys, nullptr);
    const auto press = [&](guint keyval) {
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", keyval, 0u, GdkModifierType(0), &handled);
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
    };

    for (GameObject* focused : {fieldObj, cell}) {
        SCOPED_TRACE(focused->name());
        while (window.input().focusedObject() != focused)
            ASSERT_TRUE(window.handleFocusKey(GDK_KEY_Tab, false));
        cover->setActive(true);
        for (const guint key :
             {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_space, GDK_KEY_a, GDK_KEY_BackSpace})
            press(key);
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(field->text(), "");
        cover->setActive(false);
    }
    press(GDK_KEY_Return);
    EXPECT_EQ(presses, 1);
}

// What a behaviour on the screen heard of the app-wide keys.
class KeyProbe : public Cloneable<KeyProbe, Behaviour> {
  public:
    int cancels = 0;
    bool onCancelKey() override {
        ++cancels;
        return true;
    }
    // When set, quitting waits as for the grown-ups' question; the kept callback is its answer.
    bool asksBeforeQuitting = false;
    std::function<void()> quitAnswer;
    bool onQuitKey(const std::function<void()>& quit) override {
        if (!asksBeforeQuitting)
            return false;
        quitAnswer = quit;
        return true;
    }
};

// The shortcut the window binds to `keyval` with `modifiers`, wherever the focus is.
GtkShortcut* windowShortcut(GtkWidget* window, guint keyval, GdkModifierType modifiers) {
    GListModel* controllers = gtk_widget_observe_controllers(window);
    GtkShortcut* found = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !found; ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            auto* shortcuts = G_LIST_MODEL(controller);
            for (guint j = 0; j < g_list_model_get_n_items(shortcuts) && !found; ++j) {
                auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
                GtkShortcutTrigger* trigger = gtk_shortcut_get_trigger(shortcut);
                if (GTK_IS_KEYVAL_TRIGGER(trigger) &&
                    gtk_keyval_trigger_get_keyval(GTK_KEYVAL_TRIGGER(trigger)) == keyval &&
                    gtk_keyval_trigger_get_modifiers(GTK_KEYVAL_TRIGGER(trigger)) == modifiers)
                    found = shortcut;
                g_object_unref(shortcut);
            }
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return found;
}

// Escape on the app's own screen goes to the scene at the next frame; Ctrl+Q closes the window
// once the scene lets it (here nothing asks first).
TEST(DesktopWindowTest, EscapeReachesTheSceneAndCtrlQClosesTheWindow) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    auto clock = std::make_shared<ManualClock>();
    Engine engine(clock, 1);
    auto* probe = engine.createObject("screen")->addComponent<KeyProbe>();
    Renderer renderer;
    DesktopWindow window(engine, renderer, 800, 450);
    window.present();
    auto* keys = controllerOf<GtkEventControllerKey>(window.canvas(), GTK_TYPE_EVENT_CONTROLLER_KEY);
    ASSERT_NE(keys, nullptr);
    gboolean handled = FALSE;
    g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_Escape, 0u, GdkModifierType(0), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(probe->cancels, 0);  // handed over at the next frame, as every input is
    EXPECT_TRUE(pumpUntil([&] { return probe->cancels == 1; }, 5.0));

    GtkShortcut* quit = windowShortcut(GTK_WIDGET(window.window()), GDK_KEY_q, GDK_CONTROL_MASK);
    ASSERT_NE(quit, nullptr);
    gtk_shortcut_action_activate(gtk_shortcut_get_action(quit), GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                 GTK_WIDGET(window.window()), nullptr);
    EXPECT_FALSE(window.closed());
    EXPECT_TRUE(pumpUntil([&] { return window.closed(); }, 5.0));
}

// The window manager's close button quits as Ctrl+Q does: once the screen lets it.
TEST(DesktopWindowTest, TheCloseButtonWaitsForTheScreensAnswerBeforeQuitting) {
    ASSERT_TRUE(gtk_init_check()) << "needs a display (make test runs this under xvfb-run)";
    auto clock = std::make_shared<ManualClock>();
    Engine engine(clock, 1);
    auto* probe = engine.createObject("screen")->addComponent<KeyProbe>();
    Renderer renderer;
    for (const bool asks : {true, false}) {
        SCOPED_TRACE(asks ? "the screen asks" : "nothing asks");
        probe->asksBeforeQuitting = asks;
        probe->quitAnswer = nullptr;
        DesktopWindow window(engine, renderer, 800, 450);
        window.present();
        gtk_window_close(window.window());
        if (asks) {
            pumpFor(0.3);
            EXPECT_FALSE(window.closed());
            ASSERT_TRUE(probe->quitAnswer);
            probe->quitAnswer();
        }
        EXPECT_TRUE(pumpUntil([&] { return window.closed(); }, 5.0));
    }
}

}  // namespace
}  // namespace wf
