#pragma once
// The requests the sound manager answers on the event bus, declared once so that publishers name
// them by reference, not by text. Scripts may still publish them by name.

#include "core/event.h"

namespace sound {

/// "playSound": plays the file at the path (such as "snd/click_button.wav") once as an effect when
/// sound is on; nothing comes back to the publisher.
extern evt::Event<char> g_playSoundRequest;

/// Publishes "playSound" for a sound of the game's own (a screen's): its file is found as the game's
/// files are, following the links of the installed data wherever they lead. The same request published
/// any other way may come from a level, and is answered only with a regular file inside the game's data.
void requestGameSound(const char* path);

} // namespace sound
