#pragma once
// The requests the sound manager answers on the event bus, declared once so that publishers name
// them by reference, not by text. Scripts may still publish them by name.

#include "core/event.h"

namespace sound {

/// "playSound": plays the file at the path (such as "snd/click_button.wav") once as an effect when
/// sound is on; nothing comes back to the publisher.
extern evt::Event<char> g_playSoundRequest;

} // namespace sound
