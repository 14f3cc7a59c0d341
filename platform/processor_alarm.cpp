#include "platform/processor_alarm.h"

#include "platform/log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<ProcessorAlarmHandler> s_handler{nullptr};
timer_t s_timer{};
bool s_made = false; ///< s_timer is this process's timer of s_thread's clock
/// The kernel's id of the thread whose clock s_timer reads. Not its pthread_t: the C library hands an
/// ended thread's pthread_t to the next thread it starts, and that thread would never get an alarm. The
/// kernel reuses ids too, after a long while: a thread also knows whether it made the timer itself.
pid_t s_thread = 0;
thread_local bool t_madeTheTimer = false;
bool s_prepared = false; ///< the signal's handler and the fork handler are installed
bool s_failureLogged = false;

/// A real-time signal: queued, never merged with another program's use of the classic ones (the tests'
/// SIGALRM among them). The C library keeps the first few for itself; SIGRTMIN already leaves them out.
int alarmSignal() {
    return SIGRTMIN + 5;
}

void onAlarm(int, siginfo_t* info, void*) {
    if (info->si_code != SI_TIMER)
        return; // sent by another program, not our timer's
    if (const ProcessorAlarmHandler handler = s_handler.load(std::memory_order_relaxed))
        handler();
}

/// A child made by fork has none of its parent's timers.
void forgetTimerInChild() {
    s_made = false;
}

bool prepare() {
    if (s_prepared)
        return true;
    struct sigaction action {};
    action.sa_sigaction = &onAlarm;
    // Restarted, so that the rare alarm during a system call of the game's does not fail that call.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(alarmSignal(), &action, nullptr) != 0)
        return false;
    pthread_atfork(nullptr, nullptr, &forgetTimerInChild);
    s_prepared = true;
    return true;
}

/// Once a process: without the alarm a script's single long step can outlast its time limit.
void logFailure(const char* what) {
    if (s_failureLogged)
        return;
    s_failureLogged = true;
    platform::log(LogLevel::Warning,
                  "processor-time alarm: %s failed (%s); scripts are timed only between steps", what,
                  std::strerror(errno));
}

/// The timer of the calling thread's processor clock, made on the first arm of each thread.
bool makeTimer() {
    const pid_t thread = gettid();
    if (s_made && s_thread == thread && t_madeTheTimer)
        return true;
    if (s_made)
        timer_delete(s_timer);
    s_made = false;
    if (!prepare()) {
        logFailure("installing its signal handler");
        return false;
    }
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = alarmSignal();
    event._sigev_un._tid = thread; // the signal goes to the thread whose clock it is
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &s_timer) != 0) {
        logFailure("making its timer");
        return false;
    }
    s_thread = thread;
    t_madeTheTimer = true;
    s_made = true;
    return true;
}

} // namespace

bool armProcessorAlarm(double seconds, ProcessorAlarmHandler handler) {
    if (!makeTimer())
        return false;
    s_handler.store(handler, std::memory_order_relaxed);
    constexpr double kNever = 1e9; // thirty years of work: an endless limit
    if (seconds >= kNever) {
        disarmProcessorAlarm();
        return true;
    }
    itimerspec when{};
    if (seconds > 0.0) {
        when.it_value.tv_sec = static_cast<time_t>(seconds);
        when.it_value.tv_nsec = static_cast<long>((seconds - double(when.it_value.tv_sec)) * 1e9);
    }
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
        when.it_value.tv_nsec = 1; // zero would disarm it
    if (timer_settime(s_timer, 0, &when, nullptr) == 0)
        return true;
    logFailure("setting its timer");
    return false;
}

void disarmProcessorAlarm() {
    if (!s_made)
        return;
    const itimerspec never{};
    timer_settime(s_timer, 0, &never, nullptr);
}

} // namespace platform
