#pragma once
// The one-shot login delegate of `PlusApplicationAddon::loginWithSuccessTarget`: it holds the target,
// the action and the context while the kit's login page shows, performs the action when the page
// reports a successful login, and lets everything go on success or cancellation. (Named without the
// leading underscore the original helper had: such names are reserved in C++.)

#include "online/plus/kit_delegate.h"

#include <any>
#include <functional>
#include <memory>

class PlusLoginHelper : public plus::LoginDelegate {
public:
    /// What the login performs once it has succeeded, with the context given with it
    /// (`PlusApplicationAddon::SuccessAction`).
    using SuccessAction = std::function<void(const std::any& context)>;

    PlusLoginHelper(std::shared_ptr<void> successTarget, SuccessAction successAction, std::any context);
    ~PlusLoginHelper() override;

    /// Performs the action with the context (an exception it throws is caught and logged), then lets
    /// the target, the action and the context go.
    void loginSucceeded() override;
    /// Lets them go; performs nothing.
    void loginCancelled() override;

private:
    void release();

    std::shared_ptr<void> m_successTarget;                  ///< held until the login ends
    SuccessAction m_successAction;
    std::any m_context;                                     ///< held until the login ends
};
