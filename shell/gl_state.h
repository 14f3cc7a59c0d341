#pragma once
// The game and the UI toolkit draw with one GL context. Each sets the state it needs, but neither sets
// all of it every time: these hand the fixed-function state over between the two at the edges of a
// game frame.

/// Before the game draws: the state the game and its texture layer set up at their initialisation
/// (straight-alpha blending; no depth, scissor or stencil test; combiners on every texture unit, only
/// unit 0 switched on) and the texture layer's caches brought back in line with GL.
void enterGameGLState();

/// After the game has drawn: GL's own defaults for what the game changes and the toolkit takes as
/// given: every texture unit with an identity texture matrix, modulate mode and no texture-coordinate
/// array, only unit 0 switched on and active, no point sprites, no colour array. The texture layer
/// catches up with this in `enterGameGLState`.
void leaveGameGLState();
