/*
 * Turns the first save failure that arrives while a key window exists into an alert, then ignores
 * later ones.
 */
#include "shell/save_failure_notice.h"

#include "platform/localization.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

SaveFailureNotice::SaveFailureNotice()
    : m_subscription(
          storage::StorageBackend::onSaveFailed.getEvt(),
          evt::Event<storage::SaveFailure>::memberCallback(this, &SaveFailureNotice::onSaveFailed)) {}

void SaveFailureNotice::onSaveFailed(const storage::SaveFailure&) {
    // Nothing resets m_alert, so it still blocks repeats after the player has dismissed the
    // message.
    if (m_alert || !ui::Window::keyWindow())
        return;
    m_alert = std::make_shared<ui::AlertView>(
        platform::localized("Save Failed Title"), platform::localized("Save Failed Message"),
        std::weak_ptr<ui::AlertViewDelegate>(), platform::localized("Ok Button"));
    m_alert->show();
}
