/*
 * Ends a login in one of two ways, both through release(), which leaves the object empty. A
 * success first moves the action and its data into locals, so a second report finds nothing to
 * perform.
 */
#include "online/plus/plus_login_helper.h"

#include "online/plus/kit.h"

PlusLoginHelper::PlusLoginHelper(std::shared_ptr<void> successTarget,
                                 SuccessAction successAction, std::any context)
    : m_successTarget(std::move(successTarget)), m_successAction(std::move(successAction)),
      m_context(std::move(context)) {}

PlusLoginHelper::~PlusLoginHelper() = default;

void PlusLoginHelper::loginSucceeded() {
    // Nothing after release() touches a member, so the action may re-enter this object.
    auto action = std::move(m_successAction);
    auto context = std::move(m_context);
    auto target = std::move(m_successTarget); // alive while the action runs
    release();
    plus::callSafely("a login's action", [&] {
        if (action)
            action(context);
    });
}

void PlusLoginHelper::loginCancelled() {
    release();
}

void PlusLoginHelper::release() {
    m_successTarget.reset();
    m_successAction = nullptr;
    m_context.reset();
}
