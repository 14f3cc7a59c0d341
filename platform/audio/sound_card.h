#pragma once
// Whether this machine can play sound at all: a sound card's device nodes, or a sound server to reach.

namespace platform {

/// True when /dev/snd holds a device or a sound server is configured or running for this user
/// (PULSE_SERVER, or a PulseAudio or PipeWire socket in XDG_RUNTIME_DIR).
bool soundOutputAvailable();

} // namespace platform
