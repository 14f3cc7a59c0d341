#pragma once
// Whether the score and award screens may go online: the device information's connectivity, asked
// afresh each time. Tests put a source of their own in its place.

#include <functional>

/// 0 no connection, 1 Wi-Fi (or any connection without the cellular radio), 2 cellular.
int screenConnectivity();
/// Replaces where the answer comes from; null puts the device information back.
void setScreenConnectivitySource(std::function<int()> source);
