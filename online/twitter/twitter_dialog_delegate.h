#pragma once
// What the Twitter dialog tells whoever opened it (the Twitter add-on). Every method has an empty
// default, so a delegate answers only what it needs.

#include <string>

class TwitterDialog;

class TwitterDialogDelegate {
public:
    virtual ~TwitterDialogDelegate() = default;
    /// Post was pressed; `text` is final (the composer's text, then " " and the address when set).
    virtual void twitterDialogReadyToPost(TwitterDialog& /*dialog*/, const std::string& /*text*/) {}
    /// The close or Cancel button was pressed, or the authorisation page was cancelled.
    virtual void twitterDialogCanceled(TwitterDialog& /*dialog*/) {}
    /// The authorisation page failed to load.
    virtual void twitterDialogFailed(TwitterDialog& /*dialog*/) {}
    /// A PIN was read from the page (or typed) and set on the engine.
    virtual void twitterDialogAuthorizationSucceeded(TwitterDialog& /*dialog*/) {}
};
