#pragma once
// A Facebook story: the stream attachment and the action links, each a JSON text, under the keys
// below. The score and award screens build it; the Facebook add-on passes both texts on unchanged.

#include <map>
#include <string>

using FacebookStory = std::map<std::string, std::string>;
inline constexpr const char* kFacebookStreamAttachmentKey = "attachment";
inline constexpr const char* kFacebookStreamActionLinksKey = "action_links";
