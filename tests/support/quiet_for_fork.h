#pragma once
// A forked child has only the thread that forked: a lock another thread of the parent held at that moment
// stays held in the child for good, and work handed to another thread is never done there. While a
// QuietForFork lives, the threads of the process that take locks a child may need are stopped or idle:
//
// - the file writer's worker has written everything and ended (a child that writes starts its own);
// - OpenAL's device of the current context is paused, its mixing thread gone (it mixes holding the
//   device's lock, which every source call such as alSourceStop takes); the sources keep their state and
//   go on where they were once the scope ends. OpenAL's event thread stays: it waits on a semaphore and
//   takes only its context's event-callback lock, which nothing of the game takes;
// - the system players' mixer has no SDL audio device, so no device thread mixes under the mixer's lock
//   (a child's sounds stand still there); the output comes back, the device opening at the next play;
// - no GL context is current: Mesa's threads stay, idle or not, and a child's GL calls reach none of
//   them (they do nothing, as in a program without a context); the context is current again afterwards.
//
// Scopes nest (a test that keeps the process quiet may call endsInAChild): the outermost one counts. The
// child must never leave the scope (it ends with _exit), or it would wake what it does not have.
//
// Not covered, so not for a child to use: operation queues made before the fork (their workers wake
// every 50 ms under the queue's lock; the HTTP client runs on one) and the shell's physics thread.
// glibc itself makes malloc and stdio usable in the child.

namespace test {

class QuietForFork {
public:
    QuietForFork();
    ~QuietForFork();
    QuietForFork(const QuietForFork&) = delete;
    QuietForFork& operator=(const QuietForFork&) = delete;

private:
    void* m_gl_window = nullptr;     ///< SDL_Window whose context was current
    void* m_gl_context = nullptr;    ///< SDL_GLContext made current again at the end
    void* m_paused_device = nullptr; ///< ALCdevice paused here, resumed at the end
    bool m_mixer_on_device = false;  ///< the shared mixer played through a device
};

} // namespace test
