#pragma once

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace wf {

// The program's place on the desktop: a GTK application under the desktop id, so the desktop
// matches its window to the launcher entry and icon. A unique one is the only instance on the
// session bus: a second unique start finds it, asks it to bring its window to the front, and
// hands over. Without a session bus every start runs on its own.
class DesktopApplication {
  public:
    explicit DesktopApplication(bool unique);
    ~DesktopApplication();
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;

    // Another instance runs already and has been asked to show its window; this start should end.
    bool handedOver() const { return m_handedOver; }
    // The window a second start brings to the front.
    void adopt(GtkWindow* window);

  private:
    static void onActivate(GtkApplication* app, void* self);

    GtkApplication* m_app = nullptr;
    GtkWindow* m_window = nullptr;
    bool m_handedOver = false;
};

}  // namespace wf
