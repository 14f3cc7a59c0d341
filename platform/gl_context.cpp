#include "platform/gl_context.h"

#include "platform/log.h"
#include "platform/png_codec.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

#if defined(__SANITIZE_ADDRESS__)
int keepLoaded(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name != nullptr && std::strstr(name, "_dri.so") != nullptr)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

/// In an AddressSanitizer build, Mesa's driver stays loaded to the end, so that the leak check at exit
/// can name the driver's own allocations (which the test suppressions then leave out) instead of
/// reporting them from an unknown module.
void keepDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(&keepLoaded, nullptr);
#endif
}

/// Asks EGL (which SDL uses for OpenGL ES 1 windows on X11 and Wayland) to keep the current window's
/// back buffer across swaps, and says whether it will, with a stencil buffer there. EGL is looked up
/// in the library SDL loaded, so that the program does not link it itself.
bool preserveBackBuffer() {
    GLint stencil = 0;
    ZD_GL(glGetIntegerv(GL_STENCIL_BITS, &stencil));
    if (stencil <= 0)
        return false;
    void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (egl == nullptr)
        return false;
    using GetDisplay = void* (*)();
    using GetSurface = void* (*)(int);
    using SurfaceAttrib = unsigned (*)(void*, void*, int, int);
    using QuerySurface = unsigned (*)(void*, void*, int, int*);
    auto getDisplay = reinterpret_cast<GetDisplay>(dlsym(egl, "eglGetCurrentDisplay"));
    auto getSurface = reinterpret_cast<GetSurface>(dlsym(egl, "eglGetCurrentSurface"));
    auto surfaceAttrib = reinterpret_cast<SurfaceAttrib>(dlsym(egl, "eglSurfaceAttrib"));
    auto querySurface = reinterpret_cast<QuerySurface>(dlsym(egl, "eglQuerySurface"));
    bool kept = false;
    if (getDisplay && getSurface && surfaceAttrib && querySurface) {
        constexpr int kDraw = 0x3059, kSwapBehavior = 0x3093, kPreserved = 0x3094; // EGL_DRAW, ...
        void* display = getDisplay();
        void* surface = display ? getSurface(kDraw) : nullptr;
        int behavior = 0;
        kept = surface && surfaceAttrib(display, surface, kSwapBehavior, kPreserved) &&
               querySurface(display, surface, kSwapBehavior, &behavior) && behavior == kPreserved;
    }
    dlclose(egl);
    return kept;
}

/// Whether an X11 window's visual is the 24-bit one, which has no alpha channel: a compositing desktop
/// shows such a window opaque whatever alpha its pixels carry. False when that cannot be told. Xlib is
/// looked up in the library SDL loaded, so that the program does not link it itself.
bool hasOpaqueX11Visual(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return false;
    auto get = reinterpret_cast<decltype(&XGetWindowAttributes)>(dlsym(xlib, "XGetWindowAttributes"));
    XWindowAttributes attributes{};
    const bool opaque = get != nullptr && get(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
                        attributes.depth == 24;
    dlclose(xlib);
    return opaque;
#else
    (void)window;
    return false;
#endif
}

} // namespace

std::unique_ptr<GLContext> GLContext::create(const Options& options) {
    if (options.width <= 0 || options.height <= 0 || options.scale <= 0) {
        log(LogLevel::Error, "GLContext: invalid size %dx%d at scale %d", options.width, options.height,
            options.scale);
        return nullptr;
    }
    if (options.headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Only takes effect before the video subsystem starts; an explicit SDL_VIDEODRIVER still wins.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    }
    if (!options.headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // On X11, SDL otherwise loads GLX first and makes a throwaway GLX context to read its extensions,
        // setting the software renderer up a second time, before it turns to EGL for OpenGL ES 1 anyway.
        // Read when the video subsystem starts; an explicit SDL_VIDEO_X11_FORCE_EGL still wins.
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(LogLevel::Error, "GLContext: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GLContext> ctx(new GLContext());
    ctx->m_owns_video = true;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Offscreen frames keep destination alpha so that tests can read what was drawn. On X11 a window's
    // frame is read back to present its changed parts, and a back buffer with alpha is read in the order
    // the window's pixels want by a plain copy (one without is converted a pixel at a time). X11 pairs
    // such a frame with the 24-bit visual, which has no alpha to show through a compositing desktop;
    // a window given a visual with alpha is made again without (below). Elsewhere a window with
    // destination alpha may show through.
    const char* video = SDL_GetCurrentVideoDriver();
    const bool x11Window = !options.headless && video != nullptr && std::strcmp(video, "x11") == 0;
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.headless || x11Window ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // A window keeps the frame in its back buffer between swaps (see keepsFrames), and the UI's rounded
    // clips need a stencil there.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.headless ? 0 : 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    ctx->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width * options.scale, options.height * options.scale, flags);
    if (ctx->m_window == nullptr) {
        log(LogLevel::Error, "GLContext: cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    ctx->m_context = SDL_GL_CreateContext(ctx->m_window);
    auto remake = [&] {
        if (ctx->m_context != nullptr)
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(ctx->m_context));
        SDL_DestroyWindow(ctx->m_window);
        ctx->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width * options.scale, options.height * options.scale, flags);
        ctx->m_context = ctx->m_window ? SDL_GL_CreateContext(ctx->m_window) : nullptr;
    };
    if (ctx->m_context == nullptr && !options.headless) {
        // No configuration with a stencil: a window without one draws as before, through a copy.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        remake();
    }
    if (ctx->m_context != nullptr && x11Window && !hasOpaqueX11Visual(ctx->m_window)) {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        remake();
    }
    if (ctx->m_context == nullptr) {
        log(LogLevel::Error, "GLContext: cannot create an OpenGL ES 1.1 context: %s", SDL_GetError());
        return nullptr;
    }
    ctx->makeCurrent();
    keepDriversLoaded();
    ZD_GL(glViewport(0, 0, ctx->width(), ctx->height()));
    if (!options.headless)
        ctx->m_keeps_frames = preserveBackBuffer();
    if (!options.headless)
        ctx->m_part_presenter = PartPresenter::create(ctx->m_window);
    log(LogLevel::Info, "GLContext: %s, %s (%dx%d pixels, video driver %s%s%s%s)", ctx->versionName().c_str(),
        ctx->rendererName().c_str(), ctx->width(), ctx->height(), SDL_GetCurrentVideoDriver(),
        ctx->m_keeps_frames ? ", frames kept between swaps" : "",
        ctx->m_part_presenter && ctx->m_keeps_frames ? ", changed parts presented alone" : "",
        ctx->m_part_presenter && ctx->m_part_presenter->sharesMemory() ? ", pixels shared with the server" : "");
    return ctx;
}

GLContext::~GLContext() {
    m_frame_fence.reset();
    m_window_pixels.reset();
    m_part_presenter.reset();
    if (m_context != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    if (m_owns_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

SDL_Window* GLContext::window() const {
    return m_window;
}

void GLContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) != 0) {
        log(LogLevel::Error, "GLContext: cannot make the context current: %s", SDL_GetError());
    }
}

void GLContext::present() {
    SDL_GL_SwapWindow(m_window);
}

void GLContext::present(const std::vector<PixelRect>& changed) {
    // Parts over most of the window cost more read back and sent alone than the swap's one put.
    constexpr double kPartsAtMost = 0.6;
    const int w = width(), h = height();
    double area = 0;
    for (const PixelRect& r : changed)
        area += double(r.width) * double(r.height);
    if (m_part_presenter && m_keeps_frames && area < kPartsAtMost * double(w) * double(h) &&
        m_part_presenter->present(changed, w, h))
        return;
    present();
}

WindowPixels* GLContext::windowPixels() const {
    if (m_window_pixels)
        return m_window_pixels.get();
    return m_part_presenter.get();
}

void GLContext::setWindowPixels(std::unique_ptr<WindowPixels> pixels) {
    m_window_pixels = std::move(pixels);
}

void GLContext::endHeadlessFrame() {
    m_frame_fence.endFrame();
}

int GLContext::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int GLContext::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

std::vector<std::uint8_t> GLContext::readPixelsRGBA() const {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> bottom_up(row * std::size_t(h));
    GLint alignment = 4;
    ZD_GL(glGetIntegerv(GL_PACK_ALIGNMENT, &alignment));
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    ZD_GL(glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data()));
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, alignment));
    // GL reads bottom row first; callers and PNG files want the top row first.
    std::vector<std::uint8_t> top_down(bottom_up.size());
    for (int y = 0; y < h; ++y) {
        std::memcpy(&top_down[std::size_t(y) * row], &bottom_up[std::size_t(h - 1 - y) * row], row);
    }
    return top_down;
}

bool GLContext::savePNG(const std::string& path) const {
    RasterImage image;
    image.width = width();
    image.height = height();
    image.channels = 4;
    image.pixels = readPixelsRGBA();
    if (image.pixels.empty()) {
        log(LogLevel::Error, "GLContext: nothing to save to %s", path.c_str());
        return false;
    }
    // A window shows its frame opaque whatever alpha was drawn; the file shows what a player would see.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    std::string error;
    if (!encodePNG(path, image, &error)) {
        log(LogLevel::Error, "GLContext: cannot save %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::string GLContext::rendererName() const {
    const GLubyte* s = glGetString(GL_RENDERER);
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

std::string GLContext::versionName() const {
    const GLubyte* s = glGetString(GL_VERSION);
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

void* GLContext::procAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

bool GLContext::hasExtension(const std::string& name) const {
    const GLubyte* s = glGetString(GL_EXTENSIONS);
    if (s == nullptr || name.empty()) {
        return false;
    }
    // Whole words only: one extension name can be the prefix of another.
    const std::string list = std::string(" ") + reinterpret_cast<const char*>(s) + " ";
    return list.find(" " + name + " ") != std::string::npos;
}

} // namespace platform
