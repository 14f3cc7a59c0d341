#pragma once
// Tells the player once per run, in plain words, that the game could not save (a full disk, a save
// folder that cannot be written). The game goes on: unsaved changes stay pending and every later save
// tries again; only the log hears about those.

#include "core/event.h"
#include "core/storage/storage_backend.h"

#include <memory>

namespace platform::ui {
class AlertView;
}

/// Listens to every store's failed saves for its life. Owned by the application controller; main
/// thread only.
class SaveFailureNotice {
public:
    SaveFailureNotice();

    /// Whether the player has been shown the message in this run.
    bool told() const { return m_alert != nullptr; }
    /// The message once shown; null before.
    const std::shared_ptr<platform::ui::AlertView>& alert() const { return m_alert; }

private:
    /// Shows the message in the key window the first time; with no window yet, a later failure tries.
    void onSaveFailed(const storage::SaveFailure& failure);

    std::shared_ptr<platform::ui::AlertView> m_alert;
    evt::Subscription m_subscription;
};
