/*
 * Talks to the network's server over signed HTTP requests and keeps each player's achievements in
 * files beside it. A request is built by makeRequest, signed by sign and passed to send, which
 * counts it until it is answered and ends the session when the server rejects its token. Logging
 * in or restoring a login fills the session and the achievement sets, and forgetSession empties
 * them. An unlock is written to the player's file first and stays unconfirmed until the server
 * accepts it, so it can be sent again later. Answers can arrive after the player has changed, so
 * the handlers that touch player state compare the id or token first.
 */
#include "online/plus/http_kit.h"

#include "online/net/json_value.h"
#include "online/net/json_writer.h"
#include "online/net/oauth.h"
#include "online/plus/plist_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/percent_encoding.h"
#include "platform/text_limit.h"
#include "shell/kit/weak_action.h"

namespace plus {

namespace {

constexpr const char* kTokenService = "plus";

using platform::plist::Dictionary;

// A user counts only with a valid id and a name that is neither empty nor longer than
// kMaxReadNameBytes; an overlong name is refused here, not cut.
std::optional<User> userIn(const net::JsonValue& value) {
    User user{value.stringAt("id").value_or(""), value.stringAt("gamer_name").value_or("")};
    if (!isValidUserId(user.id) || user.gamerName.empty() || user.gamerName.size() > kMaxReadNameBytes)
        return std::nullopt;
    return user;
}

KitResult malformed() {
    return KitResult::failure(KitError::Malformed, "The network's answer was not understood.");
}

} // namespace

HttpKit::HttpKit(std::string baseUrl, online::TokenStore tokens, net::HttpClient& client, std::string folder)
    : m_base(std::move(baseUrl)), m_tokens(std::move(tokens)), m_client(client), m_folder(std::move(folder)) {
    // Paths are appended without a leading slash, so a base ending in "/api" must become "/api/"
    // to give "/api/v1/session". An empty base becomes "/", which cannot be signed, so its
    // requests fail in sign.
    if (m_base.empty() || m_base.back() != '/')
        m_base += '/';
}

// oauthBaseStringUri reduces the address to scheme, host, port and path, so a query or login
// details written in it are not shown.
std::string HttpKit::description() const {
    return "Players are kept on " + net::oauthBaseStringUri(m_base) + ".";
}

net::HttpRequest HttpKit::makeRequest(const std::string& method, const std::string& path) const {
    net::HttpRequest request;
    request.method = method;
    request.url = m_base + path;
    request.timeout = m_timeout;
    // Connecting may take at most 10 seconds and never longer than the whole request: a timeout of
    // 30 gives 10, a timeout of 5 gives 5.
    request.connectTimeout = std::min(m_timeout, 10.0);
    request.maxBodyBytes = 1024 * 1024;
    request.setHeader("Accept", "application/json");
    return request;
}

// Asks the delegate for the key and secret at each call. `failure` is written only when the result
// is false, and the request then carries no signature. The address, method, body and Content-Type
// must be final before this call, since the signature covers them.
bool HttpKit::sign(net::HttpRequest& request, bool withToken, KitResult& failure) const {
    auto owner = delegate();
    const std::string key = owner ? owner->clientKey() : std::string();
    online::Secret secret = owner ? owner->clientSecret() : online::Secret();
    if (key.empty() || secret.empty()) {
        failure = KitResult::failure(KitError::NotConfigured,
                                     "The game has no client key for the network: see [plus] in online.conf.");
        return false;
    }
    net::OAuthSigner signer(key, std::move(secret));
    // Login requests pass false, as no token exists yet; they are signed with the client secret
    // alone.
    if (withToken) {
        if (!m_session) {
            failure = KitResult::failure(KitError::NotLoggedIn, "Nobody is logged in to the network.");
            return false;
        }
        signer.setToken(m_session->token, m_session->secret);
    }
    if (!signer.sign(request)) {
        failure = KitResult::failure(KitError::NotConfigured, "The request could not be signed.");
        return false;
    }
    return true;
}

// Sends a request that is already signed. `withToken` must match what was passed to sign, because
// it decides whether a 401 can end the session.
void HttpKit::send(net::HttpRequest request, bool withToken,
                   std::function<void(const net::HttpResponse&)> done) {
    // The token is copied now because the session may have changed when the answer comes. If a
    // request sent with token A gets its 401 after a new login with token B, the tokens differ and
    // the new login stays.
    const std::string token = withToken && m_session ? m_session->token : std::string();
    ++m_requestsUnderway;
    m_client.send(
        std::move(request),
        weakCall(std::static_pointer_cast<HttpKit>(weak_from_this().lock()),
                 [token, done](HttpKit& kit, const net::HttpResponse& response) {
                     if (--kit.m_requestsUnderway == 0 && !kit.m_farewells.empty()) {
                         // Requests run side by side: a logout sent with them could reach the server first
                         // and void the token they were signed with (a score lost), so it goes once they are
                         // answered.
                         auto farewells = std::move(kit.m_farewells);
                         // A moved-from vector has unspecified contents, so it is emptied before
                         // later logouts add to it.
                         kit.m_farewells.clear();
                         // Farewells go straight to the client, not through send, so they are not
                         // counted and their answers cannot end a session.
                         for (auto& farewell : farewells)
                             kit.m_client.send(std::move(farewell), [](const net::HttpResponse&) {});
                     }
                     // Runs before `done`, so the caller's handler already sees the state that
                     // endSession leaves.
                     if (response.status == 401 && !token.empty() && kit.m_session &&
                         kit.m_session->token == token) {
                         platform::log(platform::LogLevel::Info,
                                       "online: the network no longer accepts the login; logged out");
                         kit.endSession(LogoutReason::Connection);
                     }
                     callSafely("a network answer", [&] { done(response); });
                 }));
}

// Turns an answer into a result. `login` changes the wording for 401 and 403 and makes 409 a name
// conflict; elsewhere a 409 falls through to Invalid.
KitResult HttpKit::failureOf(const net::HttpResponse& response, bool login) {
    using net::HttpError;
    switch (response.error) {
    case HttpError::None:
        // A default KitResult means success, which writeData passes on as its answer.
        return {};
    case HttpError::TooLarge:
        return KitResult::failure(KitError::Malformed, "The network's answer was too large.");
    case HttpError::Status:
        break;
    default:
        return KitResult::failure(KitError::Network, "The network could not be reached: " + response.message + ".");
    }
    if (response.status == 401 || response.status == 403)
        return KitResult::failure(KitError::Refused, login ? "Wrong gamer name or password."
                                                           : "The network no longer accepts this login.");
    if (response.status == 409 && login)
        return KitResult::failure(KitError::Conflict, "That gamer name is taken.");
    // Reached only by codes not handled above: 404 gives Invalid, while 503 goes on to Server.
    if (response.status >= 400 && response.status < 500)
        return KitResult::failure(KitError::Invalid,
                                  "The network refused the request (status " + std::to_string(response.status) + ").");
    return KitResult::failure(KitError::Server,
                              "The network answered with status " + std::to_string(response.status) + ".");
}

// Restores a login from the token store and the player's file without asking the server. The early
// returns leave the kit's session untouched.
std::optional<User> HttpKit::restoreSession() {
    std::optional<online::TokenRecord> record = m_tokens.load(kTokenService);
    if (!record)
        return std::nullopt;
    // A missing field reads as an empty string and fails the check below. The user is built before
    // the record is moved into m_session.
    User user{record->fields["user_id"], platform::capText(record->fields["gamer_name"], kMaxReadNameBytes)};
    if (!isValidUserId(user.id) || user.gamerName.empty() || record->secret.empty())
        return std::nullopt;
    m_session = std::move(record);
    Dictionary root;
    readPlistFile(m_folder + "/achievements-" + user.id + ".plist", root);
    m_unlocked = numbersIn(root, "unlocked");
    m_unconfirmed = numbersIn(root, "unconfirmed");
    return user;
}

// Creates a player or logs one in; both take the same form and the same kind of answer. `done`
// runs before this function returns when the request cannot be signed.
void HttpKit::grantLogin(const LoginRequest& request, std::function<void(KitResult, std::optional<User>)> done) {
    net::HttpRequest http = makeRequest("POST", request.create ? "v1/players" : "v1/session");
    // Must be set before signing: it is what makes the signer include the name and password fields
    // in the signature.
    http.setHeader("Content-Type", "application/x-www-form-urlencoded");
    online::Secret body(
        platform::formEncode({{"gamer_name", request.gamerName}, {"password", request.password}}));
    http.body = body.reveal();
    KitResult failure;
    if (!sign(http, false, failure))
        return done(failure, std::nullopt);
    send(std::move(http), false,
         weakCall(std::static_pointer_cast<HttpKit>(weak_from_this().lock()),
                  [done](HttpKit& kit, const net::HttpResponse& response) {
                      if (!response.ok())
                          return done(failureOf(response, true), std::nullopt);
                      // Broken JSON, a missing user and missing tokens all end as empty values
                      // here, so the one check below catches them together.
                      auto json = net::JsonValue::parse(response.body);
                      const net::JsonValue* userValue = json ? json->find("user") : nullptr;
                      std::optional<User> user = userValue ? userIn(*userValue) : std::nullopt;
                      online::TokenRecord record;
                      record.token = json ? json->stringAt("token").value_or("") : "";
                      record.secret = online::Secret(json ? json->stringAt("token_secret").value_or("") : "");
                      if (!user || record.token.empty() || record.secret.empty())
                          return done(malformed(), std::nullopt);
                      record.fields = {{"user_id", user->id}, {"gamer_name", user->gamerName}};
                      // Saved before m_session changes, so a failed save leaves the kit's session
                      // and achievement sets as they were.
                      if (!kit.m_tokens.save(kTokenService, record))
                          return done(KitResult::failure(KitError::Storage,
                                                         "The login could not be saved on this computer."),
                                      std::nullopt);
                      kit.m_session = std::move(record);
                      Dictionary root;
                      readPlistFile(kit.m_folder + "/achievements-" + user->id + ".plist", root);
                      kit.m_unlocked = numbersIn(root, "unlocked");
                      kit.m_unconfirmed = numbersIn(root, "unconfirmed");
                      // Numbers left from an earlier session would make sendUnconfirmed skip them
                      // for this player.
                      kit.m_inFlight.clear();
                      done(KitResult::success(), user);
                  }));
}

// Ends the login locally whatever the server says. The result tells whether the stored token was
// removed, not whether the server heard of the logout.
bool HttpKit::forgetSession(LogoutReason) {
    net::HttpRequest farewell = makeRequest("DELETE", "v1/session");
    KitResult failure;
    // The farewell needs the token, so it is signed before the session is reset below.
    const bool signedFarewell = m_session && sign(farewell, true, failure);
    const bool removed = m_tokens.remove(kTokenService);
    m_session.reset();
    m_unlocked.clear();
    m_unconfirmed.clear();
    m_inFlight.clear();
    if (signedFarewell) { // the server forgets the token too; nothing waits for its answer
        // With two scores underway the farewell waits: their answers bring the count from 2 to 1
        // and then to 0, and only then does send's handler let it go.
        if (m_requestsUnderway > 0)
            m_farewells.push_back(std::move(farewell));
        else
            m_client.send(std::move(farewell), [](const net::HttpResponse&) {});
    }
    return removed;
}

// Fetches the server's list of unlocks for the new session and then sends the unconfirmed ones. If
// the request fails, both sets stay as loaded from the file.
void HttpKit::sessionStarted() {
    const auto& user = currentUser();
    if (!user)
        return;
    net::HttpRequest request =
        makeRequest("GET", "v1/players/" + platform::percentEncode(user->id) + "/achievements");
    KitResult failure;
    if (!sign(request, true, failure))
        return;
    const std::string id = user->id;
    send(std::move(request), true,
         weakCall(std::static_pointer_cast<HttpKit>(weak_from_this().lock()),
                  [id](HttpKit& kit, const net::HttpResponse& response) {
                      // Another player may have logged in since; their set must not receive this
                      // player's numbers.
                      if (!kit.currentUser() || kit.currentUser()->id != id || !response.ok())
                          return;
                      auto json = net::JsonValue::parse(response.body);
                      const net::JsonValue* list = json ? json->find("unlocked") : nullptr;
                      if (list == nullptr || !list->isArray())
                          return;
                      // The server's numbers are added to the set and replace nothing, so local
                      // unlocks it does not list yet are kept. Entries outside 0 to 4294967295 are
                      // skipped, because the cast would wrap 4294967296 to 0.
                      for (const auto& v : list->elements())
                          if (auto n = v.asInteger(); n && *n >= 0 && *n <= 0xffffffffll)
                              kit.m_unlocked.insert(static_cast<unsigned>(*n));
                      kit.saveAchievements();
                      kit.sendUnconfirmed();
                  }));
}

// Writes both sets from memory over the current player's file, so they must have been loaded from
// it first.
void HttpKit::saveAchievements() const {
    const auto& user = currentUser();
    if (!user)
        return;
    Dictionary root{{"unlocked", numbersValue(m_unlocked)}, {"unconfirmed", numbersValue(m_unconfirmed)}};
    writePlistFile(m_folder + "/achievements-" + user->id + ".plist", root);
}

// Saves before sending: if the program ends before the server answers, the numbers are still
// unconfirmed in the file and go out after the next login. False means nobody is logged in and
// nothing was recorded.
bool HttpKit::recordUnlocks(const std::set<unsigned>& numbers) {
    if (!currentUser())
        return false;
    m_unlocked.insert(numbers.begin(), numbers.end());
    m_unconfirmed.insert(numbers.begin(), numbers.end());
    saveAchievements();
    sendUnconfirmed();
    return true;
}

// Sends one PUT for each unconfirmed number that has no request out. A number leaves m_unconfirmed
// only on success, so a failed one is tried again at the next call.
void HttpKit::sendUnconfirmed() {
    const auto& user = currentUser();
    if (!user)
        return;
    const std::string id = user->id;
    // The answer handler erases from this set, so it must not run while the loop is still going
    // over it.
    for (unsigned n : m_unconfirmed) {
        // With 3 still underway and 5 newly unlocked, only 5 is sent.
        if (!m_inFlight.insert(n).second)
            continue;
        net::HttpRequest request = makeRequest("PUT", "v1/players/" + platform::percentEncode(id) +
                                                          "/achievements/" + std::to_string(n));
        KitResult failure;
        if (!sign(request, true, failure)) {
            // Released so that a later call can try this number again.
            m_inFlight.erase(n);
            continue;
        }
        send(std::move(request), true,
             weakCall(std::static_pointer_cast<HttpKit>(weak_from_this().lock()),
                      [id, n](HttpKit& kit, const net::HttpResponse& response) {
                          // After a change of player, m_inFlight describes the new player's
                          // requests, and the same number may be underway there.
                          if (!kit.currentUser() || kit.currentUser()->id != id)
                              return;
                          kit.m_inFlight.erase(n);
                          if (response.ok()) {
                              kit.m_unconfirmed.erase(n);
                              kit.saveAchievements();
                          }
                      }));
    }
}

// The file pending.plist holds both these numbers and the departed player's id. Each setter reads
// it whole, changes its own entry and writes it back, so the other entry survives.
std::set<unsigned> HttpKit::pendingUnlocks() const {
    Dictionary root;
    readPlistFile(m_folder + "/pending.plist", root);
    return numbersIn(root, "achievements");
}

void HttpKit::setPendingUnlocks(const std::set<unsigned>& numbers) {
    Dictionary root;
    // A damaged file is left alone, as writing now would replace whatever it still holds with this
    // one entry.
    if (readPlistFile(m_folder + "/pending.plist", root) == PlistRead::Damaged)
        return;
    root["achievements"] = numbersValue(numbers);
    writePlistFile(m_folder + "/pending.plist", root);
}

std::string HttpKit::departedPlayer() const {
    Dictionary root;
    readPlistFile(m_folder + "/pending.plist", root);
    const std::string id = stringIn(root, "departed");
    // The id is used in file names elsewhere, so one that fails the check is treated as if none
    // were recorded.
    return isValidUserId(id) ? id : std::string();
}

void HttpKit::setDepartedPlayer(const std::string& id) {
    Dictionary root;
    if (readPlistFile(m_folder + "/pending.plist", root) == PlistRead::Damaged)
        return;
    // An empty id removes the entry, which departedPlayer then reports as nobody.
    if (id.empty())
        root.erase("departed");
    else
        root["departed"] = platform::plist::Value::string(id);
    writePlistFile(m_folder + "/pending.plist", root);
}

// Reads the player's file, not the sets in memory, and joins both lists: unlocked {1, 2} and
// unconfirmed {2, 5} give {1, 2, 5}.
std::set<unsigned> HttpKit::unlockedAchievementsOf(const std::string& id) const {
    if (!isValidUserId(id))
        return {};
    Dictionary root;
    readPlistFile(m_folder + "/achievements-" + id + ".plist", root);
    std::set<unsigned> all = numbersIn(root, "unlocked");
    const std::set<unsigned> unconfirmed = numbersIn(root, "unconfirmed");
    all.insert(unconfirmed.begin(), unconfirmed.end());
    return all;
}

// Meant for a player who is not logged in. It changes only the file; for the current player, the
// next saveAchievements would write the sets from memory over these numbers.
bool HttpKit::recordUnlocksFor(const std::string& id, const std::set<unsigned>& numbers) {
    if (!isValidUserId(id))
        return false;
    const std::string path = m_folder + "/achievements-" + id + ".plist";
    Dictionary root;
    if (readPlistFile(path, root) == PlistRead::Damaged)
        return false;
    // Unconfirmed: the server hears of them at the player's next login.
    std::set<unsigned> unlocked = numbersIn(root, "unlocked"), unconfirmed = numbersIn(root, "unconfirmed");
    unlocked.insert(numbers.begin(), numbers.end());
    unconfirmed.insert(numbers.begin(), numbers.end());
    root["unlocked"] = numbersValue(unlocked);
    root["unconfirmed"] = numbersValue(unconfirmed);
    return writePlistFile(path, root);
}

// Gives one of three answers: the stored bytes, nothing stored, or a failure. `done` is called
// directly when signing fails.
void HttpKit::readData(const User& user, const std::string& key, DataFn done) {
    net::HttpRequest request = makeRequest("GET", "v1/players/" + platform::percentEncode(user.id) +
                                                      "/data/" + platform::percentEncode(key));
    DataAnswer answer;
    if (!sign(request, true, answer.result))
        return done(answer);
    send(std::move(request), true, [done](const net::HttpResponse& response) {
        DataAnswer answer;
        if (!response.ok()) {
            answer.result = failureOf(response, false);
            return done(answer);
        }
        auto json = net::JsonValue::parse(response.body);
        const net::JsonValue* data = json ? json->find("data") : nullptr;
        // A missing "data" is an error, unlike an explicit null, so that a broken answer is not
        // mistaken for a player without saved data.
        if (data == nullptr) {
            answer.result = malformed();
        } else if (data->isNull()) {
            answer.stored = false; // the server said so explicitly
        } else if (auto text = data->asString(); text && platform::base64Decode(*text, answer.bytes)) {
            answer.stored = true;
        } else {
            answer.result = malformed();
        }
        // Makes sure a failed result carries no bytes from the decoding.
        if (!answer.result.ok())
            answer.bytes.clear();
        done(answer);
    });
}

void HttpKit::writeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                        ResultFn done) {
    net::HttpRequest request = makeRequest("PUT", "v1/players/" + platform::percentEncode(user.id) +
                                                      "/data/" + platform::percentEncode(key));
    net::JsonWriter json;
    json.beginObject()
        .key("permissions")
        .integer(permissions)
        .key("data")
        .string(platform::base64Encode(bytes))
        .endObject();
    // The JSON type keeps the body out of the signature, which covers only form bodies.
    request.setHeader("Content-Type", "application/json");
    request.body = json.text();
    KitResult failure;
    // Empty text is taken as a failure to build the JSON, since even an empty object would have
    // two characters.
    if (request.body.empty())
        return done(KitResult::failure(KitError::Invalid, "The data could not be written as a request."));
    if (!sign(request, true, failure))
        return done(failure);
    send(std::move(request), true, [done](const net::HttpResponse& response) { done(failureOf(response, false)); });
}

// Sends a score without reporting the outcome: a signing failure or an error answer is dropped.
// The server learns the player from the token, not from `user`.
void HttpKit::sendScore(const User& user, unsigned leaderboard, std::uint64_t score) {
    (void)user;
    net::HttpRequest request = makeRequest("POST", "v1/leaderboards/" + std::to_string(leaderboard) + "/scores");
    net::JsonWriter json;
    // The writer takes a signed 64-bit number, so a larger score is sent as 9223372036854775807
    // and does not turn negative.
    json.beginObject().key("score").integer(static_cast<std::int64_t>(std::min<std::uint64_t>(score, INT64_MAX))).endObject();
    request.setHeader("Content-Type", "application/json");
    request.body = json.text();
    KitResult failure;
    if (sign(request, true, failure))
        send(std::move(request), true, [](const net::HttpResponse&) {});
}

void HttpKit::readTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) {
    net::HttpRequest request = makeRequest(
        "GET",
        "v1/leaderboards/" + std::to_string(leaderboard) + "/scores?" +
            platform::formEncode({{"limit", std::to_string(limit)}, {"offset", std::to_string(offset)}}));
    ScoresAnswer answer;
    // The table can be read without a login. The same flag goes to sign and send, so a 401 ends
    // the session only if the token was used.
    const bool withToken = m_session.has_value();
    if (!sign(request, withToken, answer.result))
        return done(answer);
    send(std::move(request), withToken, [done, limit, offset](const net::HttpResponse& response) {
        ScoresAnswer answer;
        if (!response.ok()) {
            answer.result = failureOf(response, false);
            return done(answer);
        }
        auto json = net::JsonValue::parse(response.body);
        const auto total = json ? json->integerAt("total") : std::nullopt;
        const net::JsonValue* items = json ? json->find("items") : nullptr;
        if (!total || *total < 0 || items == nullptr || !items->isArray()) {
            answer.result = malformed();
            return done(answer);
        }
        answer.total = static_cast<std::uint64_t>(*total);
        for (const auto& item : items->elements()) {
            // Holds the list to `limit` even if the server sends more.
            if (answer.items.size() >= limit)
                break;
            const auto points = item.integerAt("points");
            if (!points || *points < 0) {
                // One item without valid points fails the whole answer, and the items read so far
                // are dropped, so the caller never gets a partial list.
                answer = ScoresAnswer{malformed(), 0, {}};
                return done(answer);
            }
            const auto rank = item.integerAt("rank");
            ScoreItem score;
            // Without a usable rank the place is counted from the position: with offset 20 and
            // three items already read, this one gets 24.
            score.rank = rank && *rank > 0 ? static_cast<std::uint64_t>(*rank) : offset + answer.items.size() + 1;
            score.userId = item.stringAt("player_id").value_or("");
            score.gamerName = platform::capText(item.stringAt("gamer_name").value_or(""), kMaxReadNameBytes);
            score.points = static_cast<std::uint64_t>(*points);
            answer.items.push_back(std::move(score));
        }
        done(answer);
    });
}

} // namespace plus
