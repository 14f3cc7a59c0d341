#pragma once
// The analytics event: every occurrence worth counting is published as one string (an upper-case
// name, optionally "?" and KEY=VALUE or bare parts joined by "&"). Declared here, below every
// publisher (game screen, menus, online services); the analytics wrapper is its subscriber.

#include "core/event.h"

/// "sendAnalyticsEvent"; payload: the analytics string, valid during the publication only.
extern evt::Event<char> g_onSendAnalyticsEvent;

/// Publishes the printf-formatted analytics string.
void sendAnalyticsEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
