/*
 * Keeps each service's login in a form-encoded file of its own. save() turns a record into name
 * and value pairs, encodes them and writes the file; load() reads, decodes and rebuilds the
 * record. Both, like remove(), first ask pathFor(), whose empty answer for a name that is not
 * plain stops them before the disk is touched. The object holds only the folder, so each call
 * works on what is on disk at that moment.
 */
#include "online/settings/token_store.h"

#include "platform/percent_encoding.h"
#include "platform/private_file.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace online {

namespace {

// The name becomes part of a file name. With no "/" or "." allowed it cannot lead out of the
// folder: "plus" passes, "Plus" and "../x" do not.
bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// Keeps the extra fields apart from the two fixed names: a field called "token" is stored as
// "field.token".
constexpr std::string_view kFieldPrefix = "field.";

} // namespace

std::string TokenStore::defaultDir() {
    return platform::writableDir() + "/tokens";
}

TokenStore::TokenStore(std::string dir) : m_dir(std::move(dir)) {}

std::string TokenStore::pathFor(std::string_view service) const {
    if (!isPlainName(service))
        return {};
    return m_dir + "/" + std::string(service) + ".token";
}

bool TokenStore::save(std::string_view service, const TokenRecord& record) const {
    const std::string path = pathFor(service);
    if (path.empty())
        return false;
    platform::Parameters parameters{{"token", record.token}, {"secret", record.secret.reveal()}};
    for (const auto& [name, value] : record.fields)
        parameters.emplace_back(std::string(kFieldPrefix) + name, value);
    Secret text(platform::formEncode(parameters)); // wiped when done
    std::string error;
    if (!platform::writePrivateFile(path, text.reveal(), &error)) {
        platform::log(platform::LogLevel::Warning, "online: cannot keep the %.*s login: %s",
                      static_cast<int>(service.size()), service.data(), error.c_str());
        return false;
    }
    return true;
}

std::optional<TokenRecord> TokenStore::load(std::string_view service) const {
    const std::string path = pathFor(service);
    if (path.empty())
        return std::nullopt;
    std::string bytes, error;
    const platform::ReadStatus read = platform::readPrivateFile(path, bytes, kMaxFileBytes, &error);
    // Moved before the status is looked at, so each return below leaves the bytes in the Secret's
    // care.
    Secret text(std::move(bytes));
    // A missing file is simply a service without a login, so only a failed read is logged.
    if (read == platform::ReadStatus::Failed)
        platform::log(platform::LogLevel::Warning, "online: the %.*s login cannot be read: %s",
                      static_cast<int>(service.size()), service.data(), error.c_str());
    if (read != platform::ReadStatus::Ok)
        return std::nullopt;
    platform::Parameters parameters;
    if (!platform::parseForm(text.reveal(), parameters))
        return std::nullopt;
    TokenRecord record;
    bool hasToken = false;
    // Names that match nothing are ignored, and a repeated name takes its last value.
    for (auto& [name, value] : parameters) {
        if (name == "token") {
            record.token = value;
            hasToken = true;
        } else if (name == "secret") {
            record.secret = Secret(value);
        } else if (std::string_view(name).starts_with(kFieldPrefix)) {
            record.fields[name.substr(kFieldPrefix.size())] = value;
        }
        // The record has its own copy by now, so the pair's copy is cleared at once.
        Secret(std::move(value)).clear();
    }
    // The secret may be absent, but a file without a token counts as no login.
    if (!hasToken || record.token.empty())
        return std::nullopt;
    return record;
}

bool TokenStore::remove(std::string_view service) const {
    const std::string path = pathFor(service);
    return !path.empty() && platform::removeFile(path);
}

} // namespace online
