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
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

/// Set by the error handler while a shared-memory segment is being attached.
bool g_attachFailed = false;

int noteAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

/// A part's pixel bounds, cut to the window.
struct Clipped {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Clipped clipped(const PixelRect& part, int width, int height) {
    return {std::clamp(part.x, 0, width), std::clamp(part.y, 0, height), std::clamp(part.x + part.width, 0, width),
            std::clamp(part.y + part.height, 0, height)};
}

} // namespace

/// Xlib and its shared-memory extension, as loaded by SDL (looked up there, so that the program does not
/// link them itself), and the window's drawing state.
struct PartPresenter::X11 {
    void* library = nullptr;
    void* extension = nullptr; ///< libXext, for MIT-SHM
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XCreateImage) createImage = nullptr;
    decltype(&XPutImage) putImage = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XDisplayString) displayString = nullptr;
    decltype(&XShmQueryExtension) shmQueryExtension = nullptr;
    decltype(&XShmCreateImage) shmCreateImage = nullptr;
    decltype(&XShmAttach) shmAttach = nullptr;
    decltype(&XShmDetach) shmDetach = nullptr;
    decltype(&XShmPutImage) shmPutImage = nullptr;

    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool canShare = false; ///< the server is local and offers MIT-SHM

    /// A window-sized image, top row first; parts are sent out of it.
    struct Buffer {
        XImage* image = nullptr;
        std::vector<std::uint8_t> pixels; ///< the image's pixels when they are not shared
        XShmSegmentInfo segment{};        ///< the image's pixels when they are (shmaddr set)
        unsigned long lastPut = 0;        ///< request number of the last put out of shared pixels, 0: none
    };
    /// Shared pixels for parts take turns between two images: a frame's parts are written into one
    /// while the server may still be reading the other, so that sending parts never waits for the
    /// server. Whole frames (a movie's pictures, one every few passes) always go out of the first:
    /// the server has long read the last one when the next comes, and a second image would only
    /// double the memory a movie keeps resident.
    Buffer buffers[2];
    int current = 0;

    bool shared() const { return buffers[0].segment.shmaddr != nullptr; }
    Buffer& buffer() { return buffers[current]; }

    /// The next image to write a frame's parts into, once the server has read what was put out of it.
    Buffer& nextBuffer() {
        if (shared())
            current = 1 - current;
        return readBuffer(buffers[current]);
    }
    /// The image to write a whole frame into, once the server has read what was put out of it.
    Buffer& wholeFrameBuffer() {
        current = 0;
        return readBuffer(buffers[0]);
    }
    /// `b`, once the server has read the last put out of it.
    Buffer& readBuffer(Buffer& b) {
        // The server reports each shared put done with an event, and Xlib notes the number of the last
        // request the server finished as it reads events; only when that has not come yet, ask.
        if (b.lastPut != 0 && LastKnownRequestProcessed(display) < b.lastPut)
            sync(display, False);
        b.lastPut = 0;
        return b;
    }
    /// Puts a part of `b`; `last`: the frame's last part. The server reads puts in order, so only the
    /// last one asks to be told when it is done: each report wakes the program's event wait.
    void put(Buffer& b, int x, int y, int w, int h, bool last = true) {
        if (b.segment.shmaddr != nullptr) {
            if (last)
                b.lastPut = NextRequest(display);
            shmPutImage(display, window, gc, b.image, x, y, x, y, unsigned(w), unsigned(h), last ? True : False);
        } else {
            putImage(display, window, gc, b.image, x, y, x, y, unsigned(w), unsigned(h));
        }
    }
    /// A window-sized image in shared memory; false (nothing made) when the server cannot attach it.
    bool makeSharedImage(Buffer& b, int width, int height) {
        XShmSegmentInfo& segment = b.segment;
        b.image = shmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, unsigned(width),
                                 unsigned(height));
        if (b.image == nullptr)
            return false;
        const std::size_t bytes = std::size_t(b.image->bytes_per_line) * std::size_t(height) + kPadding;
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment.shmid >= 0) {
            segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
            if (segment.shmaddr == reinterpret_cast<char*>(-1))
                segment.shmaddr = nullptr;
        }
        bool attached = false;
        if (segment.shmaddr != nullptr) {
            segment.readOnly = False;
            // A server that cannot reach this memory says so only in an error event.
            g_attachFailed = false;
            auto previous = setErrorHandler(noteAttachError);
            attached = shmAttach(display, &segment) && (sync(display, False), !g_attachFailed);
            setErrorHandler(previous);
        }
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides let go, even after a crash
        if (!attached) {
            if (segment.shmaddr != nullptr)
                shmdt(segment.shmaddr);
            segment = XShmSegmentInfo{};
            b.image->data = nullptr;
            XDestroyImage(b.image);
            b.image = nullptr;
            return false;
        }
        b.image->data = segment.shmaddr;
        return true;
    }
    bool makeSharedImages(int width, int height) {
        for (Buffer& b : buffers) {
            if (!makeSharedImage(b, width, height) || b.image->bits_per_pixel != 32 ||
                b.image->byte_order != LSBFirst || b.image->bytes_per_line != width * 4) {
                releaseImages();
                canShare = false;
                return false;
            }
        }
        return true;
    }
    void releaseImage(Buffer& b) {
        if (b.image == nullptr)
            return;
        if (b.segment.shmaddr != nullptr) {
            shmDetach(display, &b.segment);
            sync(display, False);
            shmdt(b.segment.shmaddr);
            b.segment = XShmSegmentInfo{};
        }
        b.lastPut = 0;
        b.image->data = nullptr; // the pixels are ours
        XDestroyImage(b.image);
        b.image = nullptr;
        b.pixels = {};
    }
    void releaseImages() {
        for (Buffer& b : buffers)
            releaseImage(b);
        current = 0;
    }
    ~X11() {
        releaseImages();
        if (gc != nullptr)
            freeGC(display, gc);
        if (extension != nullptr)
            dlclose(extension);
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
    auto find = [](void* library, auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        return function != nullptr;
    };
    void* xlib = x->library;
    if (!find(xlib, x->getWindowAttributes, "XGetWindowAttributes") || !find(xlib, x->createGC, "XCreateGC") ||
        !find(xlib, x->freeGC, "XFreeGC") || !find(xlib, x->createImage, "XCreateImage") ||
        !find(xlib, x->putImage, "XPutImage") || !find(xlib, x->flush, "XFlush") || !find(xlib, x->sync, "XSync") ||
        !find(xlib, x->setErrorHandler, "XSetErrorHandler") || !find(xlib, x->displayString, "XDisplayString")) {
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

    // Shared memory only reaches a server on this machine. SDL has usually loaded libXext already.
    const char* name = x->displayString(x->display);
    const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
    x->extension = local ? dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (local && x->extension == nullptr)
        x->extension = dlopen("libXext.so.6", RTLD_LAZY);
    void* ext = x->extension;
    x->canShare = ext != nullptr && find(ext, x->shmQueryExtension, "XShmQueryExtension") &&
                  find(ext, x->shmCreateImage, "XShmCreateImage") && find(ext, x->shmAttach, "XShmAttach") &&
                  find(ext, x->shmDetach, "XShmDetach") && find(ext, x->shmPutImage, "XShmPutImage") &&
                  x->shmQueryExtension(x->display);

    std::unique_ptr<PartPresenter> presenter(new PartPresenter());
    presenter->m_x = std::move(x);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    presenter->m_bgra = extensions != nullptr && std::strstr((std::string(" ") + extensions + " ").c_str(),
                                                             " GL_EXT_read_format_bgra ");
    if (!presenter->ensureImage(attributes.width, attributes.height))
        return nullptr;
    return presenter;
}

bool PartPresenter::sharesMemory() const {
    return m_x->shared();
}

bool PartPresenter::ensureImage(int width, int height) {
    X11& x = *m_x;
    XImage* image = x.buffer().image;
    if (image != nullptr && image->width == width && image->height == height)
        return true;
    x.releaseImages();
    if (width <= 0 || height <= 0)
        return false;
    if (x.canShare && x.makeSharedImages(width, height))
        return true;
    X11::Buffer& b = x.buffers[0];
    b.pixels.assign(std::size_t(width) * std::size_t(height) * 4 + kPadding, 0);
    b.image = x.createImage(x.display, x.visual, unsigned(x.depth), ZPixmap, 0,
                            reinterpret_cast<char*>(b.pixels.data()), unsigned(width), unsigned(height), 32,
                            width * 4);
    if (b.image == nullptr)
        return false;
    if (b.image->bits_per_pixel != 32 || b.image->byte_order != LSBFirst) {
        x.releaseImages();
        return false;
    }
    return true;
}

bool PartPresenter::present(const std::vector<PixelRect>& parts, int width, int height) {
    if (!ensureImage(width, height))
        return false;
    X11& x = *m_x;
    X11::Buffer& b = x.nextBuffer();
    std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(b.image->data);
    GLint alignment = 4;
    ZD_GL(glGetIntegerv(GL_PACK_ALIGNMENT, &alignment));
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    // The last part that has pixels, which alone asks to be told when the server is done.
    std::size_t last = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!clipped(parts[i], width, height).empty())
            last = i;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Clipped c = clipped(parts[i], width, height);
        if (c.empty())
            continue;
        const int x0 = c.x0, x1 = c.x1, y0 = c.y0, y1 = c.y1;
        const int w = x1 - x0, h = y1 - y0;
        const std::size_t row = std::size_t(w) * 4;
        m_rows.resize(row * std::size_t(h));
        // GL counts rows from the bottom.
        ZD_GL(glReadPixels(x0, height - y1, w, h, m_bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                           m_rows.data()));
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* from = &m_rows[std::size_t(h - 1 - r) * row];
            std::uint8_t* to = &pixels[(std::size_t(y0 + r) * std::size_t(width) + std::size_t(x0)) * 4];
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
        x.put(b, x0, y0, w, h, i == last);
    }
    ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, alignment));
    x.flush(x.display);
    return true;
}

std::uint8_t* PartPresenter::frame(int width, int height) {
    if (!ensureImage(width, height))
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(m_x->wholeFrameBuffer().image->data);
}

bool PartPresenter::present() {
    X11& x = *m_x;
    X11::Buffer& b = x.buffer();
    if (b.image == nullptr)
        return false;
    x.put(b, 0, 0, b.image->width, b.image->height);
    x.flush(x.display);
    return true;
}

#else

struct PartPresenter::X11 {};

std::unique_ptr<PartPresenter> PartPresenter::create(SDL_Window*) {
    return nullptr;
}

bool PartPresenter::sharesMemory() const {
    return false;
}

std::uint8_t* PartPresenter::frame(int, int) {
    return nullptr;
}

bool PartPresenter::present() {
    return false;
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
