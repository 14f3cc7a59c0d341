#include "platform/processor_alarm.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<ProcessorAlarmHandler> s_handler{nullptr};
timer_t s_timer{};
bool s_made = false;      ///< s_timer is this process's timer of s_thread's clock
pthread_t s_thread{};
bool s_prepared = false;  ///< the signal's handler and the fork handler are installed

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

/// The timer of the calling thread's processor clock, made on the first arm of each thread.
bool makeTimer() {
    if (s_made && pthread_equal(s_thread, pthread_self()))
        return true;
    if (s_made)
        timer_delete(s_timer);
    s_made = false;
    if (!prepare())
        return false;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = alarmSignal();
    event._sigev_un._tid = gettid(); // the signal goes to the thread whose clock it is
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &s_timer) != 0)
        return false;
    s_thread = pthread_self();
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
    return timer_settime(s_timer, 0, &when, nullptr) == 0;
}

void disarmProcessorAlarm() {
    if (!s_made)
        return;
    const itimerspec never{};
    timer_settime(s_timer, 0, &never, nullptr);
}

} // namespace platform
