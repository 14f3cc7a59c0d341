/*
 * Stores the kit's players, session, saved data, scores and unlocks as plist files in one folder.
 * A change reads a whole file into a dictionary, edits it and writes it back; a missing file
 * counts as empty, while a damaged one ends the change before anything is written over it. A
 * player's data also passes checkData before it is read or changed, and data that is unsigned or
 * altered goes to setAsideData. Methods that take a `done` call it before they return, once on
 * every path. m_unlocked caches one player's unlocks between calls.
 */
#include "online/plus/local_kit.h"

#include "core/storage/digest.h"
#include "core/storage/salt.h"
#include "online/net/oauth.h"
#include "online/plus/plist_file.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "platform/text_limit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace plus {

namespace {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

// These files are shared by all players. The first holds the list under "players" and the
// logged-in id under "current"; the second holds one array per board, keyed by the board's number
// as text. A player's own data and unlocks are in the file named by playerFile.
const std::string kPlayers = "players.plist";
const std::string kLeaderboards = "leaderboards.plist";
const std::string kPending = "pending.plist";

/// The salt of the player's own saves (zd2::kUserDataSaltVersion): a copy of the progress is worth as
/// much as the save it is merged into.
constexpr int kCopySaltVersion = 1;

/// What a copy's checksum covers: the player's id, its length first so that no other id and data can
/// feed the same bytes, and the data. Copied over another player's file, the copy fails its check.
Dictionary signedPart(const std::string& id, const Dictionary& data) {
    return {{"1 id length", Value::int32(static_cast<std::int32_t>(id.size()))},
            {"2 id", Value::string(id)},
            {"3 data", Value::dictionary(data)}};
}

// A digest that could not be computed counts as a mismatch. Comparing the sizes first keeps memcmp
// within the stored bytes.
bool sameDigest(const std::optional<md5::Hash>& digest, const platform::plist::Data& stored) {
    return digest && stored.size() == digest->bytes.size() &&
           std::memcmp(stored.data(), digest->bytes.data(), stored.size()) == 0;
}

// Folds A to Z only; other bytes pass unchanged, so names match when they differ just in ASCII
// case.
std::string lowerAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Passes over entries that are no dictionary, have an invalid id or lack a name. They are skipped
// here, not removed from the file.
std::vector<User> playersIn(const Dictionary& root) {
    std::vector<User> out;
    auto it = root.find("players");
    if (it == root.end() || it->second.arrayValue() == nullptr)
        return out;
    for (const Value& entry : *it->second.arrayValue())
        if (const Dictionary* d = entry.dictionaryValue()) {
            User user{stringIn(*d, "id"), platform::capText(stringIn(*d, "gamer_name"), kMaxReadNameBytes)};
            if (isValidUserId(user.id) && !user.gamerName.empty())
                out.push_back(user);
        }
    return out;
}

} // namespace

LocalKit::LocalKit(std::string folder) : m_folder(std::move(folder)) {}

LocalKit::Read LocalKit::readFile(const std::string& name, Dictionary& out) const {
    switch (readPlistFile(m_folder + "/" + name, out)) {
    case PlistRead::Ok: return Read::Ok;
    case PlistRead::Missing: return Read::Missing;
    case PlistRead::Damaged: return Read::Damaged;
    }
    // Reached only by a value outside the enum; Damaged is the answer that keeps callers from
    // writing.
    return Read::Damaged;
}

bool LocalKit::writeFile(const std::string& name, const Dictionary& root) const {
    return writePlistFile(m_folder + "/" + name, root);
}

// Missing or empty data is Empty, whatever the other keys hold. Data with neither ts nor checksum
// is Unsigned, but with just one of them, or one of the wrong type, it is Altered: signData writes
// both together, so half a signature is not its work. Otherwise the digest is recomputed with the
// stored ts and compared.
LocalKit::Trust LocalKit::checkData(const std::string& id, const Dictionary& root) {
    auto data = root.find("data");
    if (data == root.end() || (data->second.isDictionary() && data->second.dictionaryValue()->empty()))
        return Trust::Empty;
    auto ts = root.find("ts");
    auto checksum = root.find("checksum");
    if (ts == root.end() && checksum == root.end())
        return Trust::Unsigned;
    if (!data->second.isDictionary() || ts == root.end() || !ts->second.isInteger() ||
        checksum == root.end() || !checksum->second.isData())
        return Trust::Altered;
    const Dictionary& d = *data->second.dictionaryValue();
    const std::int64_t time = ts->second.int64Value();
    const salt::SaltDescriptor copySalt = salt::getSalt(kCopySaltVersion);
    const auto& stored = *checksum->second.dataValue();
    if (sameDigest(storage::computeChecksum(signedPart(id, d), time, copySalt), stored))
        return Trust::Signed;
    // Signed before copies were tied to their player: it cannot tell whose it is.
    if (sameDigest(storage::computeChecksum(d, time, copySalt), stored))
        return Trust::Unsigned;
    return Trust::Altered;
}

// Call this after the last change to "data" and before writing the file, since the digest covers
// the whole dictionary and not one key. The same ts goes into the digest and the file because
// checkData recomputes with the stored one. If no digest can be made, the empty checksum matches
// nothing and non-empty data later reads as Altered.
void LocalKit::signData(const std::string& id, Dictionary& root) {
    Value& data = root["data"];
    if (!data.isDictionary())
        data = Value::dictionary();
    const auto ts = static_cast<std::int64_t>(std::time(nullptr));
    const std::optional<md5::Hash> digest = storage::computeChecksum(signedPart(id, *data.dictionaryValue()),
                                                                     ts, salt::getSalt(kCopySaltVersion));
    root["ts"] = Value::int64(ts);
    root["checksum"] = digest ? Value::data({digest->bytes.begin(), digest->bytes.end()}) : Value::data({});
}

// The copy is written and moved to its final name first, and only then are the three keys dropped,
// so a failed copy leaves both `root` and the player's file untouched. Other keys, such as
// "achievements", stay in the player's file.
bool LocalKit::setAsideData(const std::string& id, Dictionary& root, Trust trust) const {
    const std::string path = m_folder + "/" + playerFile(id);
    // A copy of the file as it was, for a person to look at, under the name damaged files get.
    const std::string copy = path + ".untrusted";
    std::string error;
    std::string aside;
    if (writePlistFile(copy, root))
        aside = platform::moveAside(copy, &error);
    if (aside.empty()) {
        platform::log(platform::LogLevel::Error,
                      "online: %s: its data cannot be kept aside (%s); it is not used", path.c_str(),
                      error.c_str());
        return false;
    }
    root.erase("data");
    root.erase("ts");
    root.erase("checksum");
    if (!writeFile(playerFile(id), root))
        return false;
    platform::log(platform::LogLevel::Warning, "online: %s: its data %s; it is kept as %s and not used",
                  path.c_str(),
                  trust == Trust::Altered ? "was changed outside the game (it fails its check)"
                                          : "dates from before the copies were signed for their player",
                  aside.c_str());
    return true;
}

std::vector<User> LocalKit::knownPlayers() const {
    Dictionary root;
    if (readFile(kPlayers, root) != Read::Ok)
        return {};
    return playersIn(root);
}

// The id under "current" counts only while playersIn lists it; otherwise nobody is logged in.
std::optional<User> LocalKit::restoreSession() {
    Dictionary root;
    if (readFile(kPlayers, root) != Read::Ok)
        return std::nullopt;
    const std::string current = stringIn(root, "current");
    for (const User& user : playersIn(root))
        if (user.id == current)
            return user;
    return std::nullopt;
}

// Finds the player by name or makes a new one: "ANN" finds a stored "Ann" and returns the stored
// spelling and id. Success is reported only after the file is written, because restoreSession
// takes the session from there.
void LocalKit::grantLogin(const LoginRequest& request, std::function<void(KitResult, std::optional<User>)> done) {
    Dictionary root;
    if (readFile(kPlayers, root) == Read::Damaged)
        return done(KitResult::failure(KitError::Storage, "The players on this computer cannot be read."), std::nullopt);
    std::vector<User> players = playersIn(root);
    auto found = std::find_if(players.begin(), players.end(), [&](const User& u) {
        return lowerAscii(u.gamerName) == lowerAscii(request.gamerName);
    });
    User user;
    if (found != players.end()) {
        user = *found;
    } else {
        user = User{net::oauthNonce().substr(0, 16), request.gamerName};
        // playersIn drops entries with an invalid id, so a player saved under one would not be
        // found again.
        if (!isValidUserId(user.id))
            return done(KitResult::failure(KitError::Storage, "No new player could be made."), std::nullopt);
        // Starts from the array as read and not from `players`, which would lose the entries
        // playersIn passed over.
        Array array;
        auto it = root.find("players");
        if (it != root.end() && it->second.arrayValue() != nullptr)
            array = *it->second.arrayValue();
        array.push_back(Value::dictionary({{"id", Value::string(user.id)}, {"gamer_name", Value::string(user.gamerName)}}));
        root["players"] = Value::array(std::move(array));
    }
    root["current"] = Value::string(user.id);
    if (!writeFile(kPlayers, root))
        return done(KitResult::failure(KitError::Storage, "The login could not be saved on this computer."),
                    std::nullopt);
    m_unlocked.reset();
    done(KitResult::success(), user);
}

// Removes "current" but keeps the player list, so a later login under the same name gets the same
// id and data. With no file there is no session to forget, which counts as success.
bool LocalKit::forgetSession(LogoutReason) {
    m_unlocked.reset();
    Dictionary root;
    const Read read = readFile(kPlayers, root);
    if (read == Read::Missing)
        return true;
    if (read == Read::Damaged)
        return false;
    root.erase("current");
    return writeFile(kPlayers, root);
}

// A key that is not there is no failure; the answer merely lacks `stored`. Data set aside gives
// the same answer, with `altered` raised only when it failed its check and not when it was
// unsigned.
void LocalKit::readData(const User& user, const std::string& key, DataFn done) {
    DataAnswer answer;
    Dictionary root;
    if (readFile(playerFile(user.id), root) == Read::Damaged) {
        answer.result = KitResult::failure(KitError::Storage, "The player's data on this computer cannot be read.");
        return done(answer);
    }
    if (const Trust trust = checkData(user.id, root); trust == Trust::Unsigned || trust == Trust::Altered) {
        // Never handed out, whether or not it could be moved aside.
        setAsideData(user.id, root, trust);
        answer.altered = trust == Trust::Altered;
        return done(answer);
    }
    auto data = root.find("data");
    if (data != root.end() && data->second.dictionaryValue() != nullptr) {
        const Dictionary& d = *data->second.dictionaryValue();
        auto it = d.find(key);
        if (it != d.end() && it->second.dataValue() != nullptr) {
            answer.stored = true;
            answer.bytes = *it->second.dataValue();
        }
    }
    done(answer);
}

// Replaces one key and signs the whole dictionary anew. After old data has been set aside, the new
// dictionary starts with this key alone.
void LocalKit::writeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int,
                         ResultFn done) {
    Dictionary root;
    if (readFile(playerFile(user.id), root) == Read::Damaged)
        return done(KitResult::failure(KitError::Storage, "The player's data on this computer cannot be read."));
    // Data that fails its check is never signed over with the new value.
    if (const Trust trust = checkData(user.id, root);
        (trust == Trust::Unsigned || trust == Trust::Altered) && !setAsideData(user.id, root, trust))
        return done(KitResult::failure(KitError::Storage,
                                       "The player's data on this computer cannot be kept aside."));
    Value& data = root["data"];
    if (!data.isDictionary())
        data = Value::dictionary();
    (*data.dictionaryValue())[key] = Value::data(std::move(bytes));
    signData(user.id, root);
    if (!writeFile(playerFile(user.id), root))
        return done(KitResult::failure(KitError::Storage, "The player's data could not be saved."));
    done(KitResult::success());
}

// Keeps one entry per player with the lowest score. "order" is one more than the highest on the
// board and lets readTopScores rank ties by who got there first: with orders 0 and 1 present, a
// player improving from 9 to 5 gets order 2 and ranks below an earlier 5.
void LocalKit::sendScore(const User& user, unsigned leaderboard, std::uint64_t score) {
    Dictionary root;
    if (readFile(kLeaderboards, root) == Read::Damaged)
        return;
    Value& board = root[std::to_string(leaderboard)];
    if (board.arrayValue() == nullptr)
        board = Value::array();
    Array& entries = *board.arrayValue();
    std::int64_t nextOrder = 0;
    // Points into `entries`, which could move on push_back; that call is made only when this is
    // null.
    Dictionary* mine = nullptr;
    for (Value& entry : entries)
        if (Dictionary* d = entry.dictionaryValue()) {
            if (auto it = d->find("order"); it != d->end())
                nextOrder = std::max(nextOrder, it->second.int64Value() + 1);
            if (stringIn(*d, "id") == user.id)
                mine = d;
        }
    // Scores are stored as signed 64-bit numbers. Without the limit a larger one could turn
    // negative, and readTopScores leaves negative points out.
    const auto points = static_cast<std::int64_t>(std::min<std::uint64_t>(score, INT64_MAX));
    if (mine != nullptr) {
        // An equal score returns here as well and so keeps its earlier order, and with it its
        // place among ties.
        if ((*mine)["points"].int64Value() <= points)
            return; // a score counts ragdolls: only fewer is better
        (*mine)["points"] = Value::int64(points);
        (*mine)["order"] = Value::int64(nextOrder);
    } else {
        entries.push_back(Value::dictionary(
            {{"id", Value::string(user.id)}, {"points", Value::int64(points)}, {"order", Value::int64(nextOrder)}}));
    }
    writeFile(kLeaderboards, root);
}

void LocalKit::readTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) {
    ScoresAnswer answer;
    Dictionary root;
    if (readFile(kLeaderboards, root) == Read::Damaged) {
        answer.result = KitResult::failure(KitError::Storage, "The leaderboards on this computer cannot be read.");
        return done(answer);
    }
    struct Entry {
        std::string id;
        std::int64_t points, order;
    };
    std::vector<Entry> entries;
    auto it = root.find(std::to_string(leaderboard));
    if (it != root.end() && it->second.arrayValue() != nullptr)
        for (const Value& v : *it->second.arrayValue())
            if (const Dictionary* d = v.dictionaryValue()) {
                auto p = d->find("points");
                auto o = d->find("order");
                // Negative points must not get through, as the cast to unsigned below would turn
                // -1 into 18446744073709551615.
                if (p != d->end() && p->second.isInteger() && p->second.int64Value() >= 0)
                    entries.push_back({stringIn(*d, "id"), p->second.int64Value(),
                                       o != d->end() ? o->second.int64Value() : 0});
            }
    // Points 5 with order 2, 3 with order 1 and 5 with order 0 come out as 3, then 5 with order 0,
    // then 5 with order 2. An entry without an order counts as 0.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.points != b.points ? a.points < b.points : a.order < b.order;
    });
    std::map<std::string, std::string> names;
    for (const User& u : knownPlayers())
        names[u.id] = u.gamerName;
    // Total and ranks come from the whole board, not the page: offset 8 starts at rank 9, and an
    // offset past the end gives no items but the full total. An id that is not among the known
    // players gets an empty name.
    answer.total = entries.size();
    for (std::size_t i = offset; i < entries.size() && answer.items.size() < limit; ++i)
        answer.items.push_back({i + 1, entries[i].id, names[entries[i].id], static_cast<std::uint64_t>(entries[i].points)});
    done(answer);
}

std::set<unsigned> LocalKit::unlockedAchievements() const {
    const auto& user = currentUser();
    if (!user)
        return {};
    // The file is read only when the cache is empty or belongs to another player, which the id
    // stored beside the set reveals.
    if (!m_unlocked || m_unlocked->first != user->id) {
        Dictionary root;
        readFile(playerFile(user->id), root);
        m_unlocked.emplace(user->id, numbersIn(root, "achievements"));
    }
    return m_unlocked->second;
}

// Adds to the stored set and never removes: {1, 3} on file and {3, 5} given leave {1, 3, 5}. The
// cache follows only after a successful write, so it does not run ahead of the file. The checksum
// covers the id and "data" alone, so no new signature is needed.
bool LocalKit::recordUnlocks(const std::set<unsigned>& numbers) {
    const auto& user = currentUser();
    if (!user)
        return false;
    Dictionary root;
    if (readFile(playerFile(user->id), root) == Read::Damaged)
        return false;
    std::set<unsigned> all = numbersIn(root, "achievements");
    all.insert(numbers.begin(), numbers.end());
    root["achievements"] = numbersValue(all);
    if (!writeFile(playerFile(user->id), root))
        return false;
    m_unlocked.emplace(user->id, all);
    return true;
}

// The pending set is kept without a player's id, apart from the unlocks in the players' own files.
std::set<unsigned> LocalKit::pendingUnlocks() const {
    Dictionary root;
    readFile(kPending, root);
    return numbersIn(root, "achievements");
}

// Replaces the set where recordUnlocks adds to it, so pass all numbers still pending; an empty set
// clears them.
void LocalKit::setPendingUnlocks(const std::set<unsigned>& numbers) {
    Dictionary root;
    if (readFile(kPending, root) == Read::Damaged)
        return;
    root["achievements"] = numbersValue(numbers);
    writeFile(kPending, root);
}

} // namespace plus
