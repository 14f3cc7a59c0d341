#pragma once

#include <string>

namespace platform {

/// The device's model name, as the system reports it ("Linux x86_64" on a desktop). Read on each call;
/// tests may override it.
std::string deviceModel();
/// Replaces the model that `deviceModel` reports; an empty text restores the real one.
void setDeviceModelForTesting(const std::string& model);

/// Vibrates the device. A desktop has no vibration motor: this only counts the request.
void vibrate();
/// How many times `vibrate` was called, for tests.
int vibrationCount();

} // namespace platform
