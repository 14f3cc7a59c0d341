#pragma once
// Posting a result from the room score and new awards screens: the texts of a Facebook story and of a
// tweet, the analytics every post button sends first, and the two posting services. The program
// installs the services when it has them; until one is installed, its button shows a "not available"
// alert and nothing is sent. Texts come from the string tables through the checked formatter, so a
// translation with the wrong placeholders falls back to English instead of breaking the post.

#include "online/facebook/facebook_story.h"
#include "platform/localization.h"

#include <functional>
#include <map>
#include <string>

namespace platform::ui {
class ViewController;
}

// A Facebook story (`FacebookStory`): two JSON texts under `kFacebookStreamAttachmentKey` and
// `kFacebookStreamActionLinksKey`, as the Facebook add-on takes it.

/// What a room's post says.
struct RoomPostFacts {
    std::string roomName; ///< localised
    int score = 0;        ///< the room's score (ragdolls over its beaten levels)
    bool complete = false;
    int beaten = 0; ///< levels of the room beaten
};

/// The story's caption: the score when the room is complete; the levels beaten once two or more are
/// (and the score is above 0); otherwise that the room was begun.
std::string roomFacebookCaption(const RoomPostFacts& room,
                                const platform::StringsBundle& strings = platform::mainStringsBundle());
/// The tweet, by the same rules (a score below 1 counts as none).
std::string roomTweet(const RoomPostFacts& room,
                      const platform::StringsBundle& strings = platform::mainStringsBundle());
/// The tweet of an award, with its localised name.
std::string awardTweet(const std::string& awardName,
                       const platform::StringsBundle& strings = platform::mainStringsBundle());
/// The story: the attachment {"name", "href", "caption", "media": [{"type": "image", "src", "href"}]}
/// and the action links [{"text", "href"} to the store, {"text", "href"} to the maker], as JSON texts.
FacebookStory facebookStory(const std::string& caption, const std::string& imageAddress,
                            const platform::StringsBundle& strings = platform::mainStringsBundle());

enum class PostService { Facebook, Twitter };
/// Publishes "FACEBOOK_CLICKED?FROM=<screenClass>&IN_GAME=YES|NO" (or "TWITTER_CLICKED…"): YES when a
/// game screen is on the screen's navigation stack.
void sendPostClicked(PostService service, const char* screenClass,
                     const platform::ui::ViewController& screen);

/// Hands the story to the Facebook service of the installed routes, or shows that posting is not available.
void publishFeedStory(const FacebookStory& story);
/// Hands the text and the store's short address ("Zandoro 2 App Store URL Shortened") to the Twitter
/// service of the installed routes, or shows that posting is not available.
void publishTweet(const std::string& text);

/// The alert of a screen that needs a connection: "Connection Error", the message of `messageKey`, "Ok".
void showConnectionAlert(const char* messageKey);
