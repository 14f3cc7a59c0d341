/*
 * Words the posts about rooms and awards and sends them off. The text functions take their strings
 * from the bundle they are given and have no side effects. The publish functions look up the
 * current route at each call and show an alert when none is installed, so a click always has a
 * visible or routed result. Analytics are separate: the screen reports the click itself before it
 * publishes.
 */
#include "menus/room_score/social_posts.h"

#include "menus/screen_routes.h"
#include "online/net/json_writer.h"
#include "platform/ui/alert_view.h"
#include "shell/analytics_event.h"
#include "shell/kit/view_utilities.h"

#include <memory>

namespace ui = platform::ui;

namespace {

std::string format(const platform::StringsBundle& strings, const char* key,
                   const std::vector<platform::FormatArg>& args) {
    return strings.localizedFormat(key, args);
}

// Passes an empty delegate, so nobody is told when the alert is dismissed.
void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                 platform::localized("Ok"));
    alert->show();
}

} // namespace

// Picks one of three wordings. A complete room gives its score, even a score of 0. Otherwise 5
// beaten levels with a score of 120 give the partial wording with the 5, while 1 beaten level, or
// no score at all, gives the wording that only names the room.
std::string roomFacebookCaption(const RoomPostFacts& room, const platform::StringsBundle& strings) {
    if (room.complete)
        return format(strings, "SM Facebook Stream Room Caption", {room.score, room.roomName});
    if (room.score <= 0 || room.beaten < 2)
        return format(strings, "SM Facebook Stream Incomplete Room Caption", {room.roomName});
    return format(strings, "SM Facebook Stream Partial Room Caption", {room.beaten, room.roomName});
}

// Chooses by the same three cases as `roomFacebookCaption`, with strings of its own; a change to
// the limits belongs in both.
std::string roomTweet(const RoomPostFacts& room, const platform::StringsBundle& strings) {
    if (room.complete)
        return format(strings, "SM Twitter Room Score Post", {room.score, room.roomName});
    if (room.score < 1 || room.beaten < 2)
        return format(strings, "SM Twitter Room Incomplete Post", {room.roomName});
    return format(strings, "SM Twitter Room Partial Post", {room.beaten, room.roomName});
}

std::string awardTweet(const std::string& awardName, const platform::StringsBundle& strings) {
    return format(strings, "SM Twitter Award Post", {awardName});
}

// Packs the story as two JSON texts, each under the key the publisher reads it by. The store
// address serves three times: for the title, the picture and the first action link.
FacebookStory facebookStory(const std::string& caption, const std::string& imageAddress,
                            const platform::StringsBundle& strings) {
    const std::string title = strings.localizedString("Zandoro 2");
    const std::string maker = strings.localizedString("Vantrel Studios");
    const std::string makerAddress = strings.localizedString("Vantrel Studios URL");
    const std::string storeAddress = strings.localizedString("Zandoro 2 App Store URL");
    const std::string actionTitle = strings.localizedString("SM Facebook Stream Store Action Link Title");

    // The calls are laid out as the JSON they write.
    // clang-format off
    net::JsonWriter attachment;
    attachment.beginObject()
        .key("name").string(title)
        .key("href").string(storeAddress)
        .key("caption").string(caption)
        .key("media").beginArray()
            .beginObject()
                .key("type").string("image")
                .key("src").string(imageAddress)
                .key("href").string(storeAddress)
            .endObject()
        .endArray()
    .endObject();

    // The order of the links here is their order in the array: the store first, then the maker's
    // page.
    net::JsonWriter links;
    links.beginArray()
        .beginObject().key("text").string(actionTitle).key("href").string(storeAddress).endObject()
        .beginObject().key("text").string(maker).key("href").string(makerAddress).endObject()
    .endArray();
    // clang-format on

    return {{kFacebookStreamAttachmentKey, attachment.text()}, {kFacebookStreamActionLinksKey, links.text()}};
}

// `screenClass` goes into the event as written, so renaming a screen's `kClassName` changes what
// is reported.
void sendPostClicked(PostService service, const char* screenClass, const ui::ViewController& screen) {
    const char* inGame = isInGame(screen) ? "YES" : "NO";
    if (service == PostService::Facebook)
        sendAnalyticsEvent("FACEBOOK_CLICKED?FROM=%s&IN_GAME=%s", screenClass, inGame);
    else
        sendAnalyticsEvent("TWITTER_CLICKED?FROM=%s&IN_GAME=%s", screenClass, inGame);
}

void publishFeedStory(const FacebookStory& story) {
    // An empty function tests false, which is how a route that is not installed leads to the alert
    // below.
    if (const auto& publish = ScreenRoutes::current().publishFeedStory) {
        publish(story);
        return;
    }
    showAlert(platform::localized("SM Posting Not Available"),
              platform::localized("SM Facebook Not Available Message"));
}

void publishTweet(const std::string& text) {
    if (const auto& publish = ScreenRoutes::current().publishTweet) {
        // The short store address goes along as a separate argument; it is not part of `text`, so
        // the route has to place it.
        publish(text, platform::localized("Zandoro 2 App Store URL Shortened"));
        return;
    }
    showAlert(platform::localized("SM Posting Not Available"),
              platform::localized("SM Twitter Not Available Message"));
}

// The key is looked up like any other string, and callers pass the English sentence itself.
// Rewording it at the call therefore also means changing the key in the strings.
void showConnectionAlert(const char* messageKey) {
    showAlert(platform::localized("Connection Error"), platform::localized(messageKey));
}
