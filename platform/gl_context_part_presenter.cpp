#include "platform/gl_context_part_presenter.h"

#include "platform/gl_check.h"
#include "platform/log.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

/// Xlib, as loaded by SDL (looked up there, so that the program does not link it itself), and the
/// window's drawing state.
struct PartPresenter::X11 {
    void* library = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XCreateImage) createImage = nullptr;
    decltype(&XPutImage) putImage = nullptr;
    decltype(&XFlush) flush = nullptr;

    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr; ///< the whole window, top row first; parts are sent out of it
    std::vector<std::uint8_t> pixels;

    void releaseImage() {
        if (image != nullptr) {
            image->data = nullptr; // the pixels are ours
            XDestroyImage(image);
            image = nullptr;
        }
    }
    ~X11() {
        releaseImage();
        if (gc != nullptr)
            freeGC(display, gc);
        if (library != nullptr)
            dlclose(library);
    }
};

std::unique_ptr<PartPresenter> PartPresenter::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto x = std::make_unique<X11>();
    x->library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x->library == nullptr)
        return nullptr;
    auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(x->library, name));
        return function != nullptr;
    };
    if (!find(x->getWindowAttributes, "XGetWindowAttributes") || !find(x->createGC, "XCreateGC") ||
        !find(x->freeGC, "XFreeGC") || !find(x->createImage, "XCreateImage") ||
        !find(x->putImage, "XPutImage") || !find(x->flush, "XFlush")) {
        return nullptr;
    }
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!x->getWindowAttributes(x->display, x->window, &attributes) || attributes.visual == nullptr)
        return nullptr;
    // 32-bit pixels holding blue, green, red from the lowest byte up: what GL reads as BGRA.
    const Visual& v = *attributes.visual;
    if (attributes.depth != 24 || v.red_mask != 0xff0000 || v.green_mask != 0xff00 || v.blue_mask != 0xff)
        return nullptr;
    x->visual = attributes.visual;
    x->depth = attributes.depth;
    x->gc = x->createGC(x->display, x->window, 0, nullptr);
    if (x->gc == nullptr)
        return nullptr;
    std::unique_ptr<PartPresenter> presenter(new PartPresenter());
    presenter->m_x = std::move(x);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    presenter->m_bgra = extensions != nullptr && std::strstr((std::string(" ") + extensions + " ").c_str(),
                                                             " GL_EXT_read_format_bgra ");
    if (!presenter->ensureImage(attributes.width, attributes.height))
        return nullptr;
    return presenter;
}

bool PartPresenter::ensureImage(int width, int height) {
    X11& x = *m_x;
    if (x.image != nullptr && x.image->width == width && x.image->height == height)
        return true;
    x.releaseImage();
    if (width <= 0 || height <= 0)
        return false;
    x.pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    x.image = x.createImage(x.display, x.visual, unsigned(x.depth), ZPixmap, 0,
                            reinterpret_cast<char*>(x.pixels.data()), unsigned(width), unsigned(height), 32,
                            width * 4);
    if (x.image == nullptr)
        return false;
    if (x.image->bits_per_pixel != 32 || x.image->byte_order != LSBFirst) {
        x.releaseImage();
        return false;
    }
    return true;
}

bool PartPresenter::present(const std::vector<PixelRect>& parts, int width, int height) {
    if (!ensureImage(width, height))
        return false;
    X11& x = *m_x;
    GLint alignment = 4;
    ZD_GL(glGetIntegerv(GL_PACK_ALIGNMENT, &alignment));
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    for (const PixelRect& part : parts) {
        const int x0 = std::clamp(part.x, 0, width), x1 = std::clamp(part.x + part.width, 0, width);
        const int y0 = std::clamp(part.y, 0, height), y1 = std::clamp(part.y + part.height, 0, height);
        if (x1 <= x0 || y1 <= y0)
            continue;
        const int w = x1 - x0, h = y1 - y0;
        const std::size_t row = std::size_t(w) * 4;
        m_rows.resize(row * std::size_t(h));
        // GL counts rows from the bottom.
        ZD_GL(glReadPixels(x0, height - y1, w, h, m_bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                           m_rows.data()));
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* from = &m_rows[std::size_t(h - 1 - r) * row];
            std::uint8_t* to = &x.pixels[(std::size_t(y0 + r) * std::size_t(width) + std::size_t(x0)) * 4];
            if (m_bgra) {
                std::memcpy(to, from, row);
                continue;
            }
            for (int i = 0; i < w; ++i, from += 4, to += 4) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
        x.putImage(x.display, x.window, x.gc, x.image, x0, y0, x0, y0, unsigned(w), unsigned(h));
    }
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, alignment));
    x.flush(x.display);
    return true;
}

#else

struct PartPresenter::X11 {};

std::unique_ptr<PartPresenter> PartPresenter::create(SDL_Window*) {
    return nullptr;
}

bool PartPresenter::ensureImage(int, int) {
    return false;
}

bool PartPresenter::present(const std::vector<PixelRect>&, int, int) {
    return false;
}

#endif

PartPresenter::~PartPresenter() = default;

} // namespace platform
