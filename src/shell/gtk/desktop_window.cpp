/*
 * Puts the engine into a GTK window: a drawing area's tick callback steps the engine once a frame
 * and queues a redraw, and the draw function renders the result. Pointer, wheel and key events are
 * turned into canvas coordinates or editing calls for m_input, while m_focus moves the keyboard
 * focus between controls. Ctrl+Q and the close button both ask the scene first; its consent sets
 * m_quitAllowed, and m_closed marks that the window is gone or going, so it is destroyed only
 * once. Callbacks that may outlive the window hold a weak pointer to m_alive.
 */
#include "shell/gtk/desktop_window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/app_keys.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "platform/translations.h"
#include "shell/render/canvas_matrix.h"
#include "shell/render/renderer.h"

namespace wf {

namespace {

// A stalled frame (a window drag, a debugger) must not throw effects far ahead in one step.
constexpr double LONGEST_FRAME = 0.1;

// Any key that is not left, right or up counts as down, so it must be called with arrow keys only,
// as handleFocusKey() does.
FocusDirection arrowDirection(unsigned keyval) {
    switch (keyval) {
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            return FocusDirection::Left;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            return FocusDirection::Right;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return FocusDirection::Up;
        default:
            return FocusDirection::Down;
    }
}

}  // namespace

// The functions GTK calls back, in the C signatures it expects, with the DesktopWindow as their
// data pointer. Being nested in the class, they can reach its private members.
struct DesktopWindow::Handlers {
    static void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        const auto start = FrameStats::Clock::now();
        self->m_renderer.render(cr, self->m_engine, width, height);
        const auto end = FrameStats::Clock::now();
        // The next tick passes this on to the engine's frame timings.
        self->m_lastDrawSeconds = std::chrono::duration<double>(end - start).count();
        if (self->frameStats)
            self->frameStats->drawn(start, end);
    }

    // One frame, in a fixed order: the size, beforeTick, the engine, then the focus ring and the
    // redraw. Returning G_SOURCE_REMOVE ends the callback for good, which is right only once the
    // window is closed.
    static gboolean tick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        if (self->frameStats)
            self->frameStats->tickStarted(FrameStats::Clock::now());
        const gint64 now = gdk_frame_clock_get_frame_time(clock);
        // Frame times are in microseconds, so a gap of 16667 makes about 0.0167 s. The first frame
        // has nothing to measure from and counts as 1/60 s.
        double dt = self->m_lastFrameTime == 0 ? 1.0 / 60.0 : (now - self->m_lastFrameTime) / 1e6;
        self->m_lastFrameTime = now;
        // A gap of 2 s still steps the engine by only 0.1 s, and a clock that went backwards by 0.
        dt = std::clamp(dt, 0.0, LONGEST_FRAME);

        const int width = gtk_widget_get_width(widget);
        const int height = gtk_widget_get_height(widget);
        // Moved to a display of another density, the window draws at another size in device pixels.
        const int pixelScale = gtk_widget_get_scale_factor(widget);
        // Before the first layout the widget measures 0 by 0, which must not reach the camera. The
        // camera learns the new size before onResize runs, so the hook can rely on it.
        if (width > 0 && height > 0 &&
            (width != self->m_lastWidth || height != self->m_lastHeight ||
             pixelScale != self->m_lastPixelScale)) {
            self->m_lastWidth = width;
            self->m_lastHeight = height;
            self->m_lastPixelScale = pixelScale;
            self->m_engine.camera().setWindowSize(width, height);
            if (self->onResize)
                self->onResize(width, height, pixelScale);
        }
        if (self->beforeTick)
            self->beforeTick();
        // beforeTick can lead to close(), after which neither the engine nor the widget should be
        // touched for this window.
        if (self->m_closed)
            return G_SOURCE_REMOVE;
        gint64 refreshInterval = 0;
        gdk_frame_clock_get_refresh_info(clock, now, &refreshInterval, nullptr);
        // The draw time is that of the last finished draw, since this frame's draw comes only
        // after the tick.
        self->m_engine.time().setFrameTimings(refreshInterval / 1e6, self->m_lastDrawSeconds);
        self->m_engine.tick(dt);
        if (self->frameStats)
            self->frameStats->tickEnded(FrameStats::Clock::now());
        // A quit the scene allowed during the tick closes the window once the tick is over.
        if (self->m_quitAllowed) {
            self->close();
            return G_SOURCE_REMOVE;
        }
        // Read again after the tick, so a change of focus made during it shows in the draw that
        // follows.
        self->m_renderer.setFocusRing(self->m_focus.focused());
        self->announceFocus();
        gtk_widget_queue_draw(widget);
        return G_SOURCE_CONTINUE;
    }

    // The fit is worked out at each call, so an event right after a resize already uses the new
    // size. width() and height() are at least 1, so it is never given an empty window.
    static Vec2 toCanvas(DesktopWindow* self, double x, double y) {
        const CanvasFit fit = CanvasFit::fit(self->m_engine.canvasSize(), self->width(), self->height());
        return fit.toCanvas(Vec2{static_cast<float>(x), static_cast<float>(y)});
    }

    // The start is kept because GTK reports later positions as offsets from it: a start at
    // (100,50) with an offset of (5,-3) is a pointer at (105,47).
    static void dragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        self->m_dragStartX = x;
        self->m_dragStartY = y;
        // A press brings the keyboard back to the canvas when another widget, such as a web view,
        // had it.
        gtk_widget_grab_focus(self->m_canvas);
        self->m_input.pointerDown(toCanvas(self, x, y));
    }

    static void dragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        self->m_input.pointerMove(toCanvas(self, self->m_dragStartX + dx, self->m_dragStartY + dy));
    }

    static void dragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        self->m_input.pointerUp(toCanvas(self, self->m_dragStartX + dx, self->m_dragStartY + dy));
    }

    // One wheel notch moves a list by about half a thumbnail; a touchpad sends fractions of one.
    static constexpr double WHEEL_STEP = 120;

    // A notch down (dy 1) gives 120 canvas units and a touchpad's 0.25 gives 30; dx changes its
    // sign, so 1 becomes -120. An event without a position is left to GTK, since there is no
    // telling what lies under it.
    static gboolean scrolled(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
        double x = 0, y = 0;
        if (!event || !gdk_event_get_position(event, &x, &y))
            return FALSE;
        // The window's y grows downwards, the canvas's upwards: wheel down brings what lies below.
        self->m_input.wheel(toCanvas(self, x, y),
                            Vec2{static_cast<float>(-dx * WHEEL_STEP), static_cast<float>(dy * WHEEL_STEP)});
        return TRUE;
    }

    // Gets the keys the input method did not take. The order matters: paste comes before the test
    // that turns away Ctrl and Alt, and focus keys come before editing keys, so a key is used for
    // editing only when the focus has no use for it. FALSE passes the key on to GTK.
    static gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        if ((state & GDK_CONTROL_MASK) && !(state & GDK_ALT_MASK) &&
            (keyval == GDK_KEY_v || keyval == GDK_KEY_V)) {
            self->pasteClipboard();
            return TRUE;
        }
        if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK))
            return FALSE;
        // Left and Right in a text field come back as false and move the caret below; so does
        // Return when no button took it, and it then reaches enter().
        if (self->handleFocusKey(keyval, (state & GDK_SHIFT_MASK) != 0))
            return TRUE;
        if (keyval == GDK_KEY_Escape) {
            self->pressEscape();
            return TRUE;
        }
        switch (keyval) {
            case GDK_KEY_BackSpace:
                self->m_input.backspace();
                return TRUE;
            case GDK_KEY_Delete:
            case GDK_KEY_KP_Delete:
                self->m_input.deleteForward();
                return TRUE;
            case GDK_KEY_Left:
            case GDK_KEY_KP_Left:
                self->m_input.moveCaret(-1);
                return TRUE;
            case GDK_KEY_Right:
            case GDK_KEY_KP_Right:
                self->m_input.moveCaret(1);
                return TRUE;
            case GDK_KEY_Home:
            case GDK_KEY_KP_Home:
                self->m_input.caretToStart();
                return TRUE;
            case GDK_KEY_End:
            case GDK_KEY_KP_End:
                self->m_input.caretToEnd();
                return TRUE;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
                self->m_input.enter();
                return TRUE;
            default:
                break;
        }
        // Keys without a character, such as Shift alone, give 0 and are not typed.
        const gunichar c = gdk_keyval_to_unicode(keyval);
        if (c == 0 || g_unichar_iscntrl(c))
            return FALSE;
        char utf8[8] = {};
        // The function writes no terminating zero, so the length it returns is passed along: "é"
        // gives 2 bytes.
        const int n = g_unichar_to_utf8(c, utf8);
        self->m_input.typeText(std::string_view(utf8, static_cast<size_t>(n)));
        return TRUE;
    }

    // What the input method composed (an accent, a character from a compose sequence or an IME).
    static void imCommit(GtkIMContext*, const char* text, gpointer data) {
        if (text)
            static_cast<DesktopWindow*>(data)->m_input.typeText(text);
    }

    // The input method has to be told when the canvas gains or loses the keyboard, or it would not
    // know when to begin and drop a composition.
    static void focusEnter(GtkEventControllerFocus*, gpointer data) {
        gtk_im_context_focus_in(static_cast<DesktopWindow*>(data)->m_im);
    }

    static void focusLeave(GtkEventControllerFocus*, gpointer data) {
        gtk_im_context_focus_out(static_cast<DesktopWindow*>(data)->m_im);
    }

    // TRUE keeps the window open; FALSE lets GTK's default handler destroy it. m_closed is set for
    // that second case, so that close() and the destructor do not destroy it again.
    static gboolean closeRequest(GtkWindow*, gpointer data) {
        auto* self = static_cast<DesktopWindow*>(data);
        if (self->quitWaitsForAnAnswer())
            return TRUE;
        if (self->beforeClose)
            self->beforeClose();
        self->m_closed = true;
        return FALSE;
    }

    static gboolean fullscreenKey(GtkWidget*, GVariant*, gpointer data) {
        static_cast<DesktopWindow*>(data)->toggleFullscreen();
        return TRUE;
    }

    // TRUE marks the key as handled, so it does not travel on to the focused widget.
    static gboolean quitKey(GtkWidget*, GVariant*, gpointer data) {
        static_cast<DesktopWindow*>(data)->pressQuit();
        return TRUE;
    }
};

DesktopWindow::DesktopWindow(Engine& engine, Renderer& renderer, int width, int height)
    : m_engine(engine), m_renderer(renderer), m_input(engine), m_focus(engine) {
    m_window = GTK_WINDOW(gtk_window_new());
    // GTK drops its own reference when the window is destroyed. This one keeps m_window a valid
    // pointer until the destructor releases it.
    g_object_ref_sink(m_window);
    gtk_window_set_title(m_window, "Wrenfold");
    gtk_window_set_default_size(m_window, width, height);
    // F11 and Ctrl+Q work wherever the focus is, the reader's web view included, so it is caught on the way
    // down to the focused widget.
    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_F11, GdkModifierType(0)),
                         gtk_callback_action_new(Handlers::fullscreenKey, this, nullptr)));
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_q, GDK_CONTROL_MASK),
                         gtk_callback_action_new(Handlers::quitKey, this, nullptr)));
    gtk_widget_add_controller(GTK_WIDGET(m_window), shortcuts);

    // To a screen reader the drawing area is one group named after the app, or after the button
    // that has the keyboard focus; what it draws is not reachable otherwise.
    m_canvas = GTK_WIDGET(
        g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr));
    gtk_accessible_update_property(
        GTK_ACCESSIBLE(m_canvas), GTK_ACCESSIBLE_PROPERTY_LABEL, "Wrenfold",
        GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
        tr("Tab and Shift+Tab move between the buttons, Enter presses the one in focus").c_str(), -1);
    // A drawing area takes no keyboard focus by default; without this, grabbing the focus would
    // fail and no key would arrive.
    gtk_widget_set_focusable(m_canvas, TRUE);
    gtk_widget_set_hexpand(m_canvas, TRUE);
    gtk_widget_set_vexpand(m_canvas, TRUE);
    gtk_widget_set_size_request(m_canvas, MINIMUM_WINDOW_WIDTH, MINIMUM_WINDOW_HEIGHT);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(m_canvas), Handlers::draw, this, nullptr);
    // This callback drives the app: the engine moves on only as the frame clock ticks.
    gtk_widget_add_tick_callback(m_canvas, Handlers::tick, this, nullptr);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(Handlers::dragBegin), this);
    g_signal_connect(drag, "drag-update", G_CALLBACK(Handlers::dragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(Handlers::dragEnd), this);
    // The widget takes over the controller, here and for those below, so none of them is released
    // by hand.
    gtk_widget_add_controller(m_canvas, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(wheel, "scroll", G_CALLBACK(Handlers::scrolled), this);
    gtk_widget_add_controller(m_canvas, wheel);

    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(Handlers::keyPressed), this);
    // Printable keys reach the fields through the input method, so compose sequences and IMEs work;
    // the keys it does not take (editing, focus) come to key-pressed.
    m_im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(m_im, m_canvas);
    g_signal_connect(m_im, "commit", G_CALLBACK(Handlers::imCommit), this);
    // The key controller offers each key to the input method first; what that composes comes back
    // through "commit".
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), m_im);
    gtk_widget_add_controller(m_canvas, keys);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(Handlers::focusEnter), this);
    g_signal_connect(focus, "leave", G_CALLBACK(Handlers::focusLeave), this);
    gtk_widget_add_controller(m_canvas, focus);

    // The canvas is the overlay's main child and sets its size; other widgets can be laid on top
    // of it.
    m_overlay = GTK_OVERLAY(gtk_overlay_new());
    gtk_overlay_set_child(m_overlay, m_canvas);
    gtk_window_set_child(m_window, GTK_WIDGET(m_overlay));
    g_signal_connect(m_window, "close-request", G_CALLBACK(Handlers::closeRequest), this);
}

DesktopWindow::~DesktopWindow() {
    // Pastes still on their way find no window.
    m_alive.reset();
    // Others may still hold a reference to the input method context, so its signal must be cut
    // here, or a late commit would reach a destroyed object.
    g_signal_handlers_disconnect_by_data(m_im, this);
    gtk_im_context_set_client_widget(m_im, nullptr);
    g_object_unref(m_im);
    // Only a window that was never closed is destroyed here. gtk_window_destroy sends no
    // close-request, so beforeClose does not run on this path.
    if (!m_closed)
        gtk_window_destroy(m_window);
    g_object_unref(m_window);
}

// GTK reports 0 before the first layout; 1 is the least returned, so callers can divide by it.
// height() does the same.
int DesktopWindow::width() const {
    return std::max(1, gtk_widget_get_width(m_canvas));
}

int DesktopWindow::height() const {
    return std::max(1, gtk_widget_get_height(m_canvas));
}

void DesktopWindow::present() {
    gtk_window_present(m_window);
    // Without this the first keys could go to no widget until the canvas is clicked.
    gtk_widget_grab_focus(m_canvas);
}

// Closes without asking the scene. Further calls do nothing, so beforeClose runs once, while the
// window still exists.
void DesktopWindow::close() {
    if (m_closed)
        return;
    if (beforeClose)
        beforeClose();
    m_closed = true;
    gtk_window_destroy(m_window);
}

WindowState DesktopWindow::state() const {
    // GTK keeps the default size at the last size the window had while neither maximised nor
    // fullscreen.
    WindowState state;
    gtk_window_get_default_size(m_window, &state.width, &state.height);
    // Kept beside the unmaximised size, so a later start can restore both. Fullscreen is not
    // recorded.
    state.maximized = gtk_window_is_maximized(m_window);
    return state;
}

void DesktopWindow::pasteClipboard() {
    // The read may finish after the window is gone, so the callback gets a weak pointer on the
    // heap in place of `this`.
    auto* alive = new std::weak_ptr<DesktopWindow*>(m_alive);
    gdk_clipboard_read_text_async(
        gtk_widget_get_clipboard(m_canvas), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Taking ownership first frees the weak pointer on every way out of the callback.
            std::unique_ptr<std::weak_ptr<DesktopWindow*>> window(
                static_cast<std::weak_ptr<DesktopWindow*>*>(data));
            // Null when the clipboard holds no text or the read failed; g_free accepts that.
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            if (auto self = window->lock(); self && text)
                (*self)->m_input.typeText(text);
            g_free(text);
        },
        alive);
}

// Returns whether the key was used up; on false keyPressed() goes on to treat it as an editing key
// or a character.
bool DesktopWindow::handleFocusKey(unsigned keyval, bool shift) {
    switch (keyval) {
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
        case GDK_KEY_ISO_Left_Tab:
            if (GameObject* tapped = m_input.focusedObject())
                m_focus.setFocused(tapped);
            // Shift+Tab usually arrives as ISO_Left_Tab, a key value of its own, so either sign
            // means backwards. The focus starts from the control last tapped, if there is one.
            m_focus.move(shift || keyval == GDK_KEY_ISO_Left_Tab);
            showMovedFocus();
            return true;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            // In a text field these move the caret.
            if (m_input.focusedField())
                return false;
            [[fallthrough]];
        // Up and Down have no use in a text field, so they move the focus out of it, unlike Left
        // and Right.
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            if (GameObject* tapped = m_input.focusedObject())
                m_focus.setFocused(tapped);
            m_focus.moveToward(arrowDirection(keyval));
            showMovedFocus();
            return true;
        // When press() finds nothing to press, the key is not used up and keyPressed() handles it
        // further.
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_space:
            // Typing in a text field keeps these keys.
            return !m_input.focusedField() && m_focus.press();
        default:
            return false;
    }
}

// Run right after a move so that typing, ring and screen reader all follow the same control
// without waiting for the next tick.
void DesktopWindow::showMovedFocus() {
    // A field that gets the focus takes the typing; a button leaves none.
    m_input.focusControl(m_focus.focused());
    m_renderer.setFocusRing(m_focus.focused());
    announceFocus();
    gtk_widget_queue_draw(m_canvas);
}

void DesktopWindow::pressEscape() {
    // Posted to the engine rather than run inside the key event. It captures the engine alone, so
    // it does not depend on this window.
    m_engine.post([&engine = m_engine] { pressCancelKey(engine.root()); });
}

// Consent only sets m_quitAllowed; the tick that finds it set closes the window. The weak pointer
// covers an answer that comes after the window is gone.
void DesktopWindow::pressQuit() {
    // A question the screen puts first is answered over later frames; the quit comes with it.
    m_engine.post([&engine = m_engine, alive = std::weak_ptr<DesktopWindow*>(m_alive)] {
        pressQuitKey(engine.root(), [alive] {
            if (auto window = alive.lock())
                (*window)->m_quitAllowed = true;
        });
    });
}

// If the scene agrees at once, the callback has already set m_quitAllowed when pressQuitKey()
// returns, so the result is false and the window closes now. If it asks a question, the result is
// true, the window stays, and a later yes closes it from tick(). Once allowed, the scene is not
// asked again.
bool DesktopWindow::quitWaitsForAnAnswer() {
    if (m_quitAllowed)
        return false;
    // The window's close button is one more way to quit, so it asks what Ctrl+Q asks. It is asked
    // at once rather than at the next frame: a minimised window may draw no frame until it closes.
    pressQuitKey(m_engine.root(), [alive = std::weak_ptr<DesktopWindow*>(m_alive)] {
        if (auto window = alive.lock())
            (*window)->m_quitAllowed = true;
    });
    return !m_quitAllowed;
}

void DesktopWindow::announceFocus() {
    const GameObject* focused = m_focus.focused();
    std::string label = focused ? accessibleLabel(*focused) : "Wrenfold";
    // This runs every frame, so only a changed label is passed on; otherwise a screen reader might
    // be told the same name over and over.
    if (label == m_announced)
        return;
    m_announced = std::move(label);
    // `label` has been moved from, so the stored copy is the one handed over.
    gtk_accessible_update_property(GTK_ACCESSIBLE(m_canvas), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   m_announced.c_str(), -1);
}

void DesktopWindow::toggleFullscreen() {
    // The window is asked for its state rather than a flag kept here, so a change made by the
    // window manager is not missed.
    if (gtk_window_is_fullscreen(m_window))
        gtk_window_unfullscreen(m_window);
    else
        gtk_window_fullscreen(m_window);
}

}  // namespace wf
