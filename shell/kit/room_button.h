#pragma once

#include "platform/ui/button.h"

/// A level-select header button that knows which room it stands for.
class RoomButton : public platform::ui::Button {
public:
    using platform::ui::Button::Button;

    unsigned room() const { return _room; }
    void setRoom(unsigned room) { _room = room; }

private:
    unsigned _room = 0;
};
