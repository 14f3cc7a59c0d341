#pragma once
// Start of the rigid-body engine for the calling thread.

namespace zd2 {

/// Initialises ODE once per process, whichever threads call first and however many call at once, then
/// allocates ODE's data for the calling thread. Every thread that runs physics calls it once before
/// its first use of ODE (the main thread at game start, the physics thread when it starts).
void initODEForCurrentThread();

/// Whether ODE has been initialised in this process.
bool odeInitialized();

} // namespace zd2
