/*
 * Takes a story through connection check, login and stream dialog. Each dialog gets a VTOp as its
 * delegate, which publishes the matching event and, on success, calls the next step on the add-on:
 * login leads to the stream dialog with the same story, and the stream dialog to _streamComplete.
 * The session reports logins and logouts, and these alone set or clear m_currentUser, which
 * decides whether the login dialog is needed. Operations live in a shared list and remove
 * themselves through the main run loop.
 */
#include "online/facebook/facebook_application_addon_base.h"

#include "online/net/http.h"
#include "online/posting/posting_support.h"
#include "platform/log.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <vector>

evt::Event<void> g_facebookCancelledAtSignup{"facebookAddonCancelledSignup",
                                             "Triggered when a user cancels out of a authorization dialog"};
evt::Event<void> g_facebookCancelledAtPost{"facebookAddonCancelledPost",
                                           "Triggered when a user cancels out of the post dialog"};
evt::Event<void> g_facebookSentPost{"facebookAddonSentTweet", "Triggered when a post is actually sent"};

namespace {

std::vector<std::shared_ptr<VTOp>>& liveOps() {
    static std::vector<std::shared_ptr<VTOp>> ops;
    return ops;
}

} // namespace

// ---- VTOp

std::shared_ptr<VTOp> VTOp::make(std::weak_ptr<FacebookApplicationAddonBase> target, Action action,
                                 FacebookStory context) {
    std::shared_ptr<VTOp> op(new VTOp(std::move(target), action, std::move(context)));
    liveOps().push_back(op);
    return op;
}

std::size_t VTOp::liveCount() {
    return liveOps().size();
}

VTOp::VTOp(std::weak_ptr<FacebookApplicationAddonBase> target, Action action, FacebookStory context)
    : m_target(std::move(target)), m_action(action), m_context(std::move(context)) {}

void VTOp::release() {
    // Set at once, because the operation stays in the list until the run loop's turn; a second
    // notice in between is ignored.
    m_done = true;
    // Let go after the current call has returned, never while it runs.
    const VTOp* self = this;
    // The captured pointer is only compared, not followed, so it need not own the operation.
    platform::ui::RunLoop::main().performAfter(0, [self] {
        std::erase_if(liveOps(), [self](const std::shared_ptr<VTOp>& op) { return op.get() == self; });
    });
}

void VTOp::dialogDidSucceed(FBDialog&) {
    if (m_done)
        return;
    // Keeps the object alive to the end of the method, should the queued removal run while the
    // event or the action is being handled.
    auto keep = shared_from_this();
    release();
    if (m_onSuccess)
        m_onSuccess->publish();
    // The event goes out before the action. The target is held weakly, so an add-on that is gone
    // by now just misses the action.
    if (auto target = m_target.lock(); target && m_action)
        (target.get()->*m_action)(m_context);
}

void VTOp::dialogDidCancel(FBDialog&) {
    if (m_done)
        return;
    auto keep = shared_from_this();
    release();
    if (m_onCancel)
        m_onCancel->publish();
}

void VTOp::dialogDidFailWithError(FBDialog&, const std::string& error) {
    if (m_done)
        return;
    auto keep = shared_from_this();
    release();
    platform::log(platform::LogLevel::Warning, "FacebookApplicationAddon: Error, %s", error.c_str());
    // The player learns that nothing was posted.
    posting::showPostFailedAlert("SM Facebook");
}

// ---- FBStreamPublishDialogWithFix

std::shared_ptr<FBStreamPublishDialogWithFix>
FBStreamPublishDialogWithFix::make(std::shared_ptr<FBSession> session) {
    std::shared_ptr<FBStreamPublishDialogWithFix> dialog(
        new FBStreamPublishDialogWithFix(std::move(session)));
    dialog->build();
    return dialog;
}

bool FBStreamPublishDialogWithFix::shouldLoadRequest(const std::string& url) {
    if (url == "fbconnect:success") {
        dismissWithSuccess(false, true);
        return false;
    }
    return FBStreamPublishDialog::shouldLoadRequest(url);
}

// ---- FacebookApplicationAddonBase

FacebookApplicationAddonBase::FacebookApplicationAddonBase() = default;

FacebookApplicationAddonBase::~FacebookApplicationAddonBase() {
    // A dialog may still share the session after the add-on is gone, so the session must not go on
    // notifying it.
    if (m_session)
        m_session->removeDelegate(this);
}

std::string FacebookApplicationAddonBase::apiKey() const {
    platform::log(platform::LogLevel::Error,
                  "FacebookApplicationAddonBase:apiKey must be implemented by a subclass");
    return {};
}

online::Secret FacebookApplicationAddonBase::secret() const {
    platform::log(platform::LogLevel::Error,
                  "FacebookApplicationAddonBase:secret must be implemented by a subclass");
    return {};
}

bool FacebookApplicationAddonBase::isConfigured() const {
    const std::string address = serviceAddress();
    return !address.empty() && net::isAllowedAddress(address) && !apiKey().empty() && !secret().empty();
}

std::shared_ptr<FBSession> FacebookApplicationAddonBase::makeSession() {
    // Needs the add-on to be owned by a shared pointer already, so it cannot serve in a
    // constructor.
    return FBSession::make(apiKey(), secret(), serviceAddress(), weak_from_this());
}

void FacebookApplicationAddonBase::heavyInitialization() {
    if (m_session)
        return;
    m_session = makeSession();
    // Set before resume, so that the session knows whether logins are kept by the time it looks
    // for a stored one.
    m_session->setKeepsLogin(supportPersistentSessions());
    if (supportPersistentSessions())
        m_session->resume();
}

void FacebookApplicationAddonBase::publishFeedStory(const FacebookStory& story) {
    // The order of the checks decides which alert the player sees: without a connection it is the
    // connection alert, even when the settings are missing too.
    if (posting::connectivity() == 0) {
        posting::showConnectionErrorAlert("SM Facebook");
        return;
    }
    if (!m_session)
        heavyInitialization();
    if (!isConfigured()) {
        posting::showNotAvailableAlert("SM Facebook Not Available Message");
        return;
    }
    // A dialog that is fading out already counts as dismissed and does not block a new story.
    if (auto open = m_dialog.lock(); open && open->window() != nullptr && !open->isDismissed())
        return; // one dialog at a time
    _showLoginForm(story);
}

void FacebookApplicationAddonBase::_showLoginForm(const FacebookStory& story) {
    if (m_currentUser) {
        _showStreamPublishDialog(story);
        return;
    }
    // The operation takes its own copy of the story, since the caller's may be gone when the
    // player has logged in.
    auto op = VTOp::make(weak_from_this(), &FacebookApplicationAddonBase::_showStreamPublishDialog, story);
    op->setOnCancel(&g_facebookCancelledAtSignup);
    auto dialog = FBLoginDialog::make(m_session);
    dialog->setDelegate(op);
    dialog->show();
    m_dialog = dialog;
}

void FacebookApplicationAddonBase::_showStreamPublishDialog(const FacebookStory& story) {
    // After a login this relies on sessionDidLogin having come before the dialog's success notice;
    // otherwise no stream dialog opens.
    if (!m_currentUser)
        return;
    auto op = VTOp::make(weak_from_this(), &FacebookApplicationAddonBase::_streamComplete, {});
    op->setOnCancel(&g_facebookCancelledAtPost);
    op->setOnSuccess(&g_facebookSentPost);
    auto dialog = FBStreamPublishDialogWithFix::make(m_session);
    // A key the story lacks becomes an empty text, and the dialog is shown all the same.
    auto value = [&story](const char* key) {
        auto it = story.find(key);
        return it == story.end() ? std::string() : it->second;
    };
    dialog->setAttachment(value(kFacebookStreamAttachmentKey));
    dialog->setActionLinks(value(kFacebookStreamActionLinksKey));
    dialog->setDelegate(op);
    dialog->show();
    m_dialog = dialog;
}

// The sent event has already been published by the operation when this is called, so nothing is
// left to do.
void FacebookApplicationAddonBase::_streamComplete(const FacebookStory&) {}

void FacebookApplicationAddonBase::sessionDidLogin(FBSession&, std::uint64_t uid) {
    m_currentUser = std::make_unique<VTLogin>(uid);
}

void FacebookApplicationAddonBase::sessionDidLogout(FBSession&) {
    m_currentUser.reset();
}

SimpleFacebookApplicationAddon::SimpleFacebookApplicationAddon(std::string apiKey, online::Secret secret,
                                                               bool supportsPersistentSessions,
                                                               std::string serviceAddress)
    : m_key(std::move(apiKey)), m_secret(std::move(secret)),
      m_supportsPersistentSessions(supportsPersistentSessions), m_address(std::move(serviceAddress)) {}
