#include "shell/save_failure_notice.h"

#include "platform/localization.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"

#include <filesystem>

namespace ui = platform::ui;

SaveFailureNotice::SaveFailureNotice()
    : m_subscription(storage::StorageBackend::onSaveFailed.getEvt(),
                     evt::Event<storage::SaveFailure>::memberCallback(this, &SaveFailureNotice::onSaveFailed)) {}

void SaveFailureNotice::onSaveFailed(const storage::SaveFailure& failure) {
    if (m_alert || !ui::Window::keyWindow())
        return;
    // The folder, not the file: it is what the player can free or make writable.
    const std::string folder = std::filesystem::path(failure.path).parent_path().string();
    m_alert = std::make_shared<ui::AlertView>(platform::localized("Save Failed Title"),
                                              platform::localizedFormat("Save Failed Message", folder),
                                              std::weak_ptr<ui::AlertViewDelegate>(),
                                              platform::localized("Ok Button"));
    m_alert->show();
}
