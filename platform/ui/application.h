#pragma once

#include "platform/ui/compositor.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <memory>
#include <string>

namespace platform {
class GLContext;
class WindowPixels;
} // namespace platform

namespace platform::ui {

class Application;

/// The application's hooks. Held by the application for its whole run.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// Make the window (`Application::setWindow`) and the first screens here.
    virtual void applicationDidFinishLaunching(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    /// Window focus lost (or the window minimised) and regained (or restored).
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
};

/// The SDL window of 480×320 points at an integer scale with its GLES 1.1 context, the main run loop
/// feeding it input, and the composite of the key window after every pass that changed something.
/// The mouse (and a touch-screen finger) is the one touch.
class Application {
public:
    struct Options {
        int scale = 1;
        bool headless = false;
        std::string title = "Zandoro 2";
    };

    /// The running application, or null.
    static Application* shared();

    Application(std::shared_ptr<ApplicationDelegate> delegate, Options options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Opens the window; false (and a log line) when there is no display or GL.
    bool start();
    /// `start`, then runs until `terminate` (or the window is closed); returns the exit status.
    int run();
    void terminate();
    bool isActive() const { return m_active; }
    /// Window pixels per point.
    int scale() const { return std::max(1, m_options.scale); }

    void setWindow(std::shared_ptr<Window> window);
    std::shared_ptr<Window> window() const { return m_window; }
    GLContext* glContext() const { return m_context.get(); }
    Compositor& compositor() { return m_compositor; }

    /// Pumps pending SDL events into the window (the run loop's input stage does this).
    void processEvents();
    /// Composites the window now and presents it. When the view that last drew straight into the window
    /// still shows alone there, the frame on screen is already right: nothing is drawn.
    void display();
    /// Presents a frame that `view` drew straight into the window's framebuffer (it shows alone in the
    /// window): the window counts as displayed until something changes again.
    void presentDirect(View& view);
    /// Where `view` can write a whole frame in the window's own pixels (see WindowPixels), while it shows
    /// alone in the window (Compositor::showsAlone); null otherwise, or when the window cannot take one.
    WindowPixels* windowPixelsFor(const View& view) const;
    /// Puts the frame `view` wrote there on screen: the window counts as displayed until something
    /// changes again, as for presentDirect. False when it could not be sent (then draw as usual).
    bool presentWindowPixels(View& view);
    /// Frames put on screen since the start (for benchmarks: a screen where nothing moves adds none).
    long presentCount() const { return m_presents; }
    /// Sends the memory warning to the delegate and every view controller.
    void simulateMemoryWarning();
    /// Saves what the window shows now as a PNG.
    bool saveScreenshot(const std::string& path);

private:
    void handle(const void* sdlEvent);
    /// Before a swap: headless, waits for the frame before this one (one frame drawing at a time).
    void endFrame();

    std::shared_ptr<ApplicationDelegate> m_delegate;
    Options m_options;
    std::unique_ptr<GLContext> m_context;
    std::shared_ptr<Window> m_window;
    Compositor m_compositor;
    std::weak_ptr<View> m_directView; ///< drew the frame on screen straight into the window
    bool m_active = true;
    bool m_mouseDown = false;
    bool m_terminated = false;
    long m_presents = 0;
    int m_inputHandler = 0;
    int m_displayHandler = 0;
};

} // namespace platform::ui
