#include "online/analytics/flurry_analytics.h"

#include <gtest/gtest.h>

namespace {

using Parameters = std::map<std::string, std::string>;

TEST(FlurryAnalytics, StringsSplitIntoANameAndParameters) {
    struct Case {
        const char* text;
        const char* name;
        Parameters parameters;
    };
    const Case cases[] = {
        {"FACEBOOK_SENT_POST", "FACEBOOK_SENT_POST", {}},
        {"OPTION_SET_SOUND?STATE=ON&STARTUP=YES", "OPTION_SET_SOUND", {{"STATE", "ON"}, {"STARTUP", "YES"}}},
        {"X?A=1&foo", "X", {{"A", "1"}, {"DATA1", "foo"}}},
        {"X?", "X", {{"DATA0", ""}}},
        {"X?A=1&&B=2", "X", {{"A", "1"}, {"DATA1", ""}, {"B", "2"}}},
        {"X?A=1=2", "X", {{"A", "1"}}},
        {"N?A=1?B=2", "N", {{"A", "1"}}},
        {"X?A=1&A=2", "X", {{"A", "2"}}},
        {"START_LEVEL?NAME=TWO%20WAYS", "START_LEVEL", {{"NAME", "TWO WAYS"}}},
        {"BAD?NAME=100%&K=%zz", "BAD", {{"NAME", "100%"}, {"K", "%zz"}}},
        // A piece with a malformed escape is kept whole, the others are still undone.
        {"BAD?NAME=50%25%2&K=%41", "BAD", {{"NAME", "50%25%2"}, {"K", "A"}}},
        // Escapes keep separators out of a value: the name cannot add parameters.
        {"AWARD?NAME=A%26PLUS_INDEX%3D9&PLUS_INDEX=3",
         "AWARD",
         {{"NAME", "A&PLUS_INDEX=9"}, {"PLUS_INDEX", "3"}}},
        {"%53ESSION?%49D=%C3%A9t%C3%A9", "SESSION", {{"ID", "\xC3\xA9t\xC3\xA9"}}},
        // Escapes that undo to bytes that are not UTF-8 stay as they were written.
        {"X?V=%FF%FE", "X", {{"V", "%FF%FE"}}},
        // An encoded surrogate, an overlong "/" and a value past U+10FFFF are not UTF-8 either.
        {"X?S=%ED%A0%80&O=%E0%80%AF&M=%F4%90%80%80",
         "X",
         {{"S", "%ED%A0%80"}, {"O", "%E0%80%AF"}, {"M", "%F4%90%80%80"}}},
    };
    for (const Case& c : cases) {
        FlurryAnalytics::LoggedEvent event = FlurryAnalytics::parse(c.text);
        EXPECT_EQ(event.name, c.name) << c.text;
        EXPECT_EQ(event.parameters, c.parameters) << c.text;
    }
}

TEST(FlurryAnalytics, KeepsOnlyTheRecentStringsWhileItLives) {
    {
        FlurryAnalytics analytics;
        for (std::size_t i = 0; i < FlurryAnalytics::kRecentLimit + 3; ++i)
            sendAnalyticsEvent("EVENT?N=%zu", i);
        ASSERT_EQ(analytics.recentEvents().size(), FlurryAnalytics::kRecentLimit);
        EXPECT_EQ(analytics.recentEvents().front(), "EVENT?N=3");
        EXPECT_EQ(analytics.recentEvents().back(), "EVENT?N=" + std::to_string(FlurryAnalytics::kRecentLimit + 2));
    }
    sendAnalyticsEvent("AFTER"); // nobody listens: nothing to go wrong
}

} // namespace
