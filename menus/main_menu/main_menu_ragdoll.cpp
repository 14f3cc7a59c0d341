// How the main menu makes, starts and stops its ragdoll.
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/main_menu/talking_animated_ragdoll_view.h"

namespace ui = platform::ui;

// The tag is how the start and stop methods find the ragdoll again. It gets a weak reference to
// the menu, whose view tree holds it.
std::shared_ptr<TalkingAnimatedRagdollView> MainMenuViewController::getRagdollView() {
    auto ragdoll = std::make_shared<TalkingAnimatedRagdollView>(ui::Rect(), weak_from_this(), m_levelData);
    ragdoll->setTag(kRagdollTag);
    return ragdoll;
}

void MainMenuViewController::startRagdollAnimationWithFirstWaveAfterDelay(double seconds) {
    if (auto ragdoll = std::dynamic_pointer_cast<TalkingAnimatedRagdollView>(tagged(kRagdollTag)))
        ragdoll->startWaveTimer(seconds);
}

// Cancels the pending wave; one already playing runs to its end.
void MainMenuViewController::stopRagdollAnimation() {
    if (auto ragdoll = std::dynamic_pointer_cast<TalkingAnimatedRagdollView>(tagged(kRagdollTag)))
        ragdoll->cancelWaveTimer();
}
