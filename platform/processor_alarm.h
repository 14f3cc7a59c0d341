#pragma once
// An alarm on the processor time of the calling thread: once the thread has worked a given time more, a
// function of the caller's runs on that thread, from a signal handler, wherever the thread is. A waiting
// thread, a stopped process or other threads' work never move it on. The kernel checks such timers at
// its clock ticks, so it fires within a few milliseconds of processor time after it is due.
//
// One alarm a process, armed and disarmed by one thread at a time. A child made by fork has no alarm of
// its parent's (timers are not inherited): arming it there makes its own.

namespace platform {

/// Called from a signal handler on the alarm's thread: it may only do what a signal handler may
/// (set a flag of type volatile std::sig_atomic_t, store a few words).
using ProcessorAlarmHandler = void (*)();

/// Arms the alarm for `seconds` of the calling thread's processor time from now (at once for 0 or less),
/// replacing any armed before; `handler` runs once when it fires. False when the system cannot make such
/// a timer (then nothing fires).
bool armProcessorAlarm(double seconds, ProcessorAlarmHandler handler);
/// Nothing fires until the alarm is armed again.
void disarmProcessorAlarm();

} // namespace platform
