#pragma once
// The kit that needs no server: players, their data, their achievements and the leaderboards are
// property-list files in a folder of the writable folder ("plus/"), so every online feature works on
// one computer. There are no passwords: whoever sits at the computer picks a player or makes one.
//
//     players.plist          {"players": [{"id", "gamer_name"}...], "current": id while logged in}
//     player-<id>.plist      {"data": {key: bytes}, "ts": save time, "checksum": bytes,
//                             "achievements": [numbers]}
//     leaderboards.plist     {"<index>": [{"id", "points", "order"}...]}, one best score per player
//     pending.plist          {"achievements": [numbers]}, unlocked while nobody was logged in
//
// Every file is replaced atomically; a damaged file is never written over (its requests fail).
//
// A player's data holds the copy of their progress that the player data store merges into the signed
// save, so it is signed the same way: "checksum" is the salted checksum of the player's own saves over
// the player's id, "data" and "ts", so that a file copied over another player's fails. Data that fails
// the check (changed by hand, another player's, or from before copies were signed for their player) is
// never handed out: the file is kept beside it as "player-<id>.plist.untrusted.corrupt.<time>" and the
// data leaves the player's file (the achievements stay). A copy that was signed and no longer passes
// is answered as altered (`DataAnswer::altered`); one that was never signed, or signed without the id,
// as nothing stored, since it only ever mirrored the signed save of this computer.

#include "online/plus/kit.h"
#include "platform/plist/value.h"

#include <map>
#include <optional>
#include <string>

namespace plus {

class LocalKit : public Kit {
public:
    explicit LocalKit(std::string folder);

    const std::string& folder() const { return m_folder; }
    bool requiresPassword() const override { return false; }
    std::vector<User> knownPlayers() const override;
    std::string description() const override { return "Players are kept on this computer."; }

protected:
    std::optional<User> restoreSession() override;
    void grantLogin(const LoginRequest& request, std::function<void(KitResult, std::optional<User>)> done) override;
    bool forgetSession(LogoutReason reason) override;
    void readData(const User& user, const std::string& key, DataFn done) override;
    void writeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                   ResultFn done) override;
    void sendScore(const User& user, unsigned leaderboard, std::uint64_t score) override;
    void readTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) override;
    std::set<unsigned> unlockedAchievements() const override;
    bool recordUnlocks(const std::set<unsigned>& numbers) override;
    std::set<unsigned> pendingUnlocks() const override;
    void setPendingUnlocks(const std::set<unsigned>& numbers) override;

private:
    enum class Read { Ok, Missing, Damaged };
    /// What a player file's data is worth: none kept, signed and passing, never signed (or signed in the
    /// older form, without the id), failing.
    enum class Trust { Empty, Signed, Unsigned, Altered };
    /// The checksum covers the id of the player whose file it is. A copy signed without it (an older
    /// form) is worth no more than one never signed.
    static Trust checkData(const std::string& id, const platform::plist::Dictionary& root);
    /// Signs the data of player `id`'s file with the current time.
    static void signData(const std::string& id, platform::plist::Dictionary& root);
    /// Keeps a player file whose data cannot be trusted beside it and takes the data out of it; false
    /// (logged) when either could not be done.
    bool setAsideData(const std::string& id, platform::plist::Dictionary& root, Trust trust) const;
    /// Reads a file of the folder as a dictionary; a missing file reads as an empty one.
    Read readFile(const std::string& name, platform::plist::Dictionary& out) const;
    bool writeFile(const std::string& name, const platform::plist::Dictionary& root) const;
    static std::string playerFile(const std::string& id) { return "player-" + id + ".plist"; }

    std::string m_folder;
    mutable std::optional<std::pair<std::string, std::set<unsigned>>> m_unlocked; ///< (player id, set) cache
};

} // namespace plus
