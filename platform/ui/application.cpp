#include "platform/ui/application.h"

#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/ui/image.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view_controller.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform::ui {

namespace {
Application* g_application = nullptr;
Uint32 g_wakeEvent = 0;
} // namespace

Application* Application::shared() {
    return g_application;
}

Application::Application(std::shared_ptr<ApplicationDelegate> delegate, Options options)
    : m_delegate(std::move(delegate)), m_options(std::move(options)) {
    g_application = this;
}

Application::~Application() {
    auto& loop = RunLoop::main();
    if (m_inputHandler)
        loop.removeStageHandler(m_inputHandler);
    if (m_displayHandler)
        loop.removeStageHandler(m_displayHandler);
    loop.setWaitFunction(nullptr);
    loop.setWakeFunction(nullptr);
    loop.setFrameDemand(nullptr);
    m_window.reset();
    if (g_application == this) {
        g_application = nullptr;
        Image::setPreferredScale(1);
    }
}

bool Application::start() {
    GLContext::Options o;
    o.scale = m_options.scale;
    o.headless = m_options.headless;
    o.title = m_options.title;
    m_context = GLContext::create(o);
    // Pictures with a sharper version for this window load that one.
    Image::setPreferredScale(m_options.scale);
    if (!m_context) {
        platform::log(LogLevel::Error, "Application: no window or GL context");
        return false;
    }
    m_compositor.setBoundFramebufferKeepsFrames(m_context->keepsFrames());
    if (!g_wakeEvent)
        g_wakeEvent = SDL_RegisterEvents(1);
    auto& loop = RunLoop::main();
    loop.setWakeFunction([] {
        SDL_Event e{};
        e.type = g_wakeEvent;
        SDL_PushEvent(&e);
    });
    loop.setWaitFunction([](double seconds) {
        // SDL waits whole milliseconds: the rest is slept, so that frames start on time, not late.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const int ms = int(seconds * 1000);
        if (ms > 0 && SDL_WaitEventTimeout(nullptr, ms))
            return;
        std::this_thread::sleep_until(until);
    });
    loop.setFrameDemand([this] { return m_window && m_window->needsDisplay(); });
    m_inputHandler = loop.addStageHandler(RunLoop::Stage::Input, [this] { processEvents(); });
    m_displayHandler = loop.addStageHandler(RunLoop::Stage::Display, [this] {
        if (m_window) {
            m_window->layoutIfNeeded();
            if (m_window->needsDisplay())
                display();
        }
    });
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching(*this);
    return true;
}

int Application::run() {
    if (!m_context && !start())
        return 1;
    if (!m_terminated)
        RunLoop::main().run();
    return 0;
}

void Application::terminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
    RunLoop::main().stop();
}

void Application::setWindow(std::shared_ptr<Window> window) {
    m_window = std::move(window);
    if (m_window)
        m_window->makeKeyAndVisible();
}

void Application::processEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(&e);
}

namespace {

/// The mouse as a finger of the window's one touch (touch-screen fingers use their SDL ids).
constexpr FingerId kMouseFinger = -1;

/// When an event happened on the run loop's clock: SDL stamps its events in milliseconds of its own
/// clock as they arrive, and a pass may handle events that waited for it (a long frame, a screen
/// loading).
double happenedAt(const SDL_Event& e) {
    const Uint32 age = SDL_GetTicks() - e.common.timestamp; // unsigned: right across SDL's wrap
    const double now = RunLoop::main().now();
    return age < 0x80000000u ? now - double(age) / 1000.0 : now;
}

} // namespace

void Application::handle(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    float s = float(std::max(1, m_options.scale));
    switch (e.type) {
    case SDL_QUIT:
        terminate();
        break;
    case SDL_WINDOWEVENT:
        // Losing the focus or being minimised sends the application into standby; the focus coming
        // back or the window being restored brings it out.
        if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) &&
            m_active) {
            m_active = false;
            if (m_delegate)
                m_delegate->applicationWillResignActive(*this);
        } else if ((e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED) &&
                   !m_active) {
            m_active = true;
            if (m_delegate)
                m_delegate->applicationDidBecomeActive(*this);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && m_window) {
            m_compositor.invalidateKeptFrame();
            View::noteChange();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_window) {
            m_mouseDown = true;
            m_window->touchDown({float(e.button.x) / s, float(e.button.y) / s}, kMouseFinger, happenedAt(e));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_mouseDown && e.motion.which != SDL_TOUCH_MOUSEID && m_window)
            m_window->touchMove({float(e.motion.x) / s, float(e.motion.y) / s}, kMouseFinger, happenedAt(e));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown && e.button.which != SDL_TOUCH_MOUSEID &&
            m_window) {
            m_mouseDown = false;
            m_window->touchUp({float(e.button.x) / s, float(e.button.y) / s}, kMouseFinger, happenedAt(e));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Touch screens: finger positions are 0..1 of the window.
        if (m_window) {
            Point p{e.tfinger.x * m_window->bounds().width(), e.tfinger.y * m_window->bounds().height()};
            const FingerId finger = e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN)
                m_window->touchDown(p, finger, happenedAt(e));
            else if (e.type == SDL_FINGERMOTION)
                m_window->touchMove(p, finger, happenedAt(e));
            else
                m_window->touchUp(p, finger, happenedAt(e));
        }
        break;
    case SDL_TEXTINPUT:
        if (m_window)
            m_window->textInput(e.text.text);
        break;
    case SDL_KEYDOWN:
        if (m_window) {
            switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE: m_window->keyDown(Window::Key::Backspace); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: m_window->keyDown(Window::Key::Return); break;
            case SDLK_ESCAPE: m_window->keyDown(Window::Key::Escape); break;
            case SDLK_TAB: m_window->keyDown(Window::Key::Tab); break;
            case SDLK_DELETE: m_window->keyDown(Window::Key::Delete); break;
            case SDLK_LEFT: m_window->keyDown(Window::Key::Left, (e.key.keysym.mod & KMOD_SHIFT) != 0); break;
            case SDLK_RIGHT: m_window->keyDown(Window::Key::Right, (e.key.keysym.mod & KMOD_SHIFT) != 0); break;
            case SDLK_HOME: m_window->keyDown(Window::Key::Home, (e.key.keysym.mod & KMOD_SHIFT) != 0); break;
            case SDLK_END: m_window->keyDown(Window::Key::End, (e.key.keysym.mod & KMOD_SHIFT) != 0); break;
            default: break;
            }
        }
        break;
    default:
        break;
    }
}

void Application::display() {
    if (!m_window || !m_context)
        return;
    if (auto direct = m_directView.lock();
        direct && Compositor::showsAlone(*m_window, *direct, m_window->bounds().size)) {
        m_window->markDisplayed();
        return;
    }
    m_directView.reset();
    m_context->makeCurrent();
    const bool drawn =
        m_compositor.renderChanges(*m_window, m_context->width(), m_context->height(), m_window->bounds().size);
    m_window->markDisplayed();
    if (!drawn)
        return; // nothing on screen changed: the frame shown stays
    endFrame();
    const float scale = float(m_context->width()) / std::max(1.f, m_window->bounds().width());
    std::vector<platform::PixelRect> changed;
    for (const Rect& r : m_compositor.lastDrawnRects()) {
        const int x0 = int(std::floor(r.minX() * scale)), y0 = int(std::floor(r.minY() * scale));
        changed.push_back(
            {x0, y0, int(std::ceil(r.maxX() * scale)) - x0, int(std::ceil(r.maxY() * scale)) - y0});
    }
    m_context->present(changed);
    ++m_presents;
}

void Application::endFrame() {
    // A headless window's swap does nothing: nothing would hold the frames back, and a software
    // renderer's queued frames, with their copies of the vertex arrays, would pile up. A window's own
    // swap keeps the frames in flight few.
    if (m_options.headless)
        m_context->endHeadlessFrame();
}

void Application::presentDirect(View& view) {
    if (!m_context)
        return;
    m_directView = view.weak_from_this();
    m_compositor.invalidateKeptFrame();
    if (m_window)
        m_window->markDisplayed();
    endFrame();
    m_context->present();
    ++m_presents;
}

WindowPixels* Application::windowPixelsFor(const View& view) const {
    if (!m_context || !m_window || view.window() != m_window.get() ||
        !Compositor::showsAlone(*m_window, view, m_window->bounds().size))
        return nullptr;
    return m_context->windowPixels();
}

bool Application::presentWindowPixels(View& view) {
    WindowPixels* pixels = m_context ? m_context->windowPixels() : nullptr;
    if (pixels == nullptr || !pixels->present())
        return false;
    // The back buffer no longer holds what the window shows: the next drawn frame is a whole one.
    m_directView = view.weak_from_this();
    m_compositor.invalidateKeptFrame();
    if (m_window)
        m_window->markDisplayed();
    ++m_presents;
    return true;
}

void Application::simulateMemoryWarning() {
    if (m_delegate)
        m_delegate->applicationDidReceiveMemoryWarning(*this);
    ViewController::broadcastMemoryWarning();
}

bool Application::saveScreenshot(const std::string& path) {
    if (!m_context)
        return false;
    // Read before presenting: after a swap the back buffer's content is undefined on screen.
    m_context->makeCurrent();
    if (m_window)
        m_compositor.render(*m_window, m_context->width(), m_context->height(), m_window->bounds().size);
    bool ok = m_context->savePNG(path);
    m_directView.reset();
    if (m_window)
        m_window->markDisplayed();
    m_context->present();
    ++m_presents;
    return ok;
}

} // namespace platform::ui
