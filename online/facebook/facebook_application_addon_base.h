#pragma once
// The reusable Facebook add-on: the score and award screens hand it a story; it checks the
// connection, asks the player to log in when no user is known in this run, and then shows the
// stream dialog in which the player publishes or skips the post. Cancels and sent posts are
// published as events. A feed post counts as sent only when the service names the new post; an
// answer without a post id counts as a cancel, and a failure shows an alert. Subclasses answer the
// service's address, the application key and the secret.

#include "core/event.h"
#include "online/facebook/facebook_story.h"
#include "online/facebook/fb_dialog.h"
#include "online/facebook/fb_session.h"
#include "online/net/secret.h"
#include "shell/application_controller_addon.h"

#include <cstdint>
#include <memory>
#include <string>

/// "facebookAddonCancelledSignup", "facebookAddonCancelledPost", "facebookAddonSentTweet" (no payload).
extern evt::Event<void> g_facebookCancelledAtSignup;
extern evt::Event<void> g_facebookCancelledAtPost;
extern evt::Event<void> g_facebookSentPost;

class FacebookApplicationAddonBase;

/// The logged-in user (its presence means a user is logged in).
class VTLogin {
public:
    explicit VTLogin(std::uint64_t uid) : m_uid(uid) {}
    std::uint64_t uid() const { return m_uid; }

private:
    std::uint64_t m_uid;
};

/// The delegate of one dialog: on success it publishes its success event and calls the action on the
/// target with the context; on cancel it publishes its cancel event; on failure it logs. It lives
/// until its dialog's final notice and then lets itself go (after that call returns).
class VTOp : public FBDialogDelegate, public std::enable_shared_from_this<VTOp> {
public:
    using Action = void (FacebookApplicationAddonBase::*)(const FacebookStory&);

    /// A live operation (kept by the list of operations until its dialog ends).
    static std::shared_ptr<VTOp> make(std::weak_ptr<FacebookApplicationAddonBase> target, Action action,
                                      FacebookStory context);
    /// Operations waiting for their dialog.
    static std::size_t liveCount();

    void setOnSuccess(const evt::Event<void>* event) { m_onSuccess = event; }
    void setOnCancel(const evt::Event<void>* event) { m_onCancel = event; }

    void dialogDidSucceed(FBDialog& dialog) override;
    void dialogDidCancel(FBDialog& dialog) override;
    void dialogDidFailWithError(FBDialog& dialog, const std::string& error) override;

private:
    VTOp(std::weak_ptr<FacebookApplicationAddonBase> target, Action action, FacebookStory context);
    void release();

    std::weak_ptr<FacebookApplicationAddonBase> m_target;
    Action m_action;
    FacebookStory m_context;
    const evt::Event<void>* m_onSuccess = nullptr;
    const evt::Event<void>* m_onCancel = nullptr;
    bool m_done = false;
};

/// The client's stream dialog with one navigation rule of its own: the bare success address
/// ("fbconnect:success", nothing after it) is a post the service did not make, so the dialog closes as
/// cancelled.
class FBStreamPublishDialogWithFix : public FBStreamPublishDialog {
public:
    static std::shared_ptr<FBStreamPublishDialogWithFix> make(std::shared_ptr<FBSession> session);
    bool shouldLoadRequest(const std::string& url) override;

protected:
    using FBStreamPublishDialog::FBStreamPublishDialog;
};

class FacebookApplicationAddonBase : public ApplicationControllerAddon,
                                     public FBSessionDelegate,
                                     public std::enable_shared_from_this<FacebookApplicationAddonBase> {
public:
    FacebookApplicationAddonBase();
    ~FacebookApplicationAddonBase() override;

    /// The application key and secret. The base has none: it logs
    /// "FacebookApplicationAddonBase:apiKey must be implemented by a subclass" and answers empty.
    virtual std::string apiKey() const;
    virtual online::Secret secret() const;
    /// The service's base address; "" means posting is not available.
    virtual std::string serviceAddress() const { return {}; }
    /// Whether the login of an earlier run is resumed (YES in the base).
    virtual bool supportPersistentSessions() const { return true; }
    bool isConfigured() const;

    /// Makes the session; resumes a stored login when sessions persist.
    void heavyInitialization() override;

    void publishFeedStory(const FacebookStory& story);

    void _showLoginForm(const FacebookStory& story);
    void _showStreamPublishDialog(const FacebookStory& story);
    void _streamComplete(const FacebookStory& story);

    // FBSessionDelegate
    void sessionDidLogin(FBSession& session, std::uint64_t uid) override;
    void sessionDidLogout(FBSession& session) override;

    const std::shared_ptr<FBSession>& session() const { return m_session; }
    const std::unique_ptr<VTLogin>& currentUser() const { return m_currentUser; }
    /// The dialog open now, if any (not held).
    std::shared_ptr<FBDialog> currentDialog() const { return m_dialog.lock(); }

protected:
    /// The session for the address (tests give theirs a token folder of their own).
    virtual std::shared_ptr<FBSession> makeSession();

private:
    std::shared_ptr<FBSession> m_session;
    std::unique_ptr<VTLogin> m_currentUser;
    std::weak_ptr<FBDialog> m_dialog;
};

/// A Facebook add-on configured by its maker. The program makes none.
class SimpleFacebookApplicationAddon : public FacebookApplicationAddonBase {
public:
    SimpleFacebookApplicationAddon(std::string apiKey, online::Secret secret, bool supportsPersistentSessions,
                                   std::string serviceAddress);
    std::string apiKey() const override { return m_key; }
    online::Secret secret() const override { return m_secret; }
    bool supportPersistentSessions() const override { return m_supportsPersistentSessions; }
    std::string serviceAddress() const override { return m_address; }

private:
    std::string m_key;
    online::Secret m_secret;
    bool m_supportsPersistentSessions;
    std::string m_address;
};
