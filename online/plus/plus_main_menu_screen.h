#pragma once
// The main menu implements this, so that the social network add-on, which sits below the menus, knows
// it among the screens: the corner button shows when the main menu comes in and hides for any other.

class PlusMainMenuScreen {
public:
    virtual ~PlusMainMenuScreen() = default;
};
