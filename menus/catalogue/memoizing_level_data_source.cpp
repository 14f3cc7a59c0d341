/*
 * Answers the catalogue's repeated questions from stored results and passes a question on to
 * CompositeLevelDataSource only while its answer is unset. The queries are const and fill the
 * mutable caches as they go; the two event handlers only unset entries. The per-room lists are
 * indexed by room, so setupCaches must size them again whenever the number of rooms may have
 * changed.
 */
#include "menus/catalogue/memoizing_level_data_source.h"

#include "gameplay/user_data.h"

MemoizingLevelDataSource::MemoizingLevelDataSource(std::vector<LevelDataSource::Ptr> sources)
    : CompositeLevelDataSource(std::move(sources)) {
    // The base class already holds the sources here, so roomCount() can be asked. The lists get
    // their size before the subscriptions exist, so that an event finds them ready.
    setupCaches();
    m_bestScoreSubscription = evt::Subscription(zd2::UserData::onBestScoreChanged.getEvt(),
                                                zd2::UserData::onBestScoreChanged.memberCallback(
                                                    this, &MemoizingLevelDataSource::onBestScoreChanged));
    m_reloadSubscription =
        evt::Subscription(zd2::UserData::onUserDataReloaded.getEvt(),
                          evt::memberCallback(this, &MemoizingLevelDataSource::onUserDataReloaded));
}

MemoizingLevelDataSource::~MemoizingLevelDataSource() {
    // The subscriptions go first, so that no event can call into an object whose caches are being
    // taken down.
    m_bestScoreSubscription.reset();
    m_reloadSubscription.reset();
    removeCaches();
}

void MemoizingLevelDataSource::setupCaches() {
    removeCaches();
    const unsigned rooms = roomCount();
    m_roomIsCompleteCache.assign(rooms, std::nullopt);
    m_roomisUnlockedCache.assign(rooms, std::nullopt);
}

void MemoizingLevelDataSource::removeCaches() {
    m_roomIsCompleteCache.clear();
    m_roomisUnlockedCache.clear();
    m_numberOfCompletedRooms.reset();
    m_levelsBeatenWithScore.clear();
}

void MemoizingLevelDataSource::primeCache() {
    const unsigned rooms = roomCount();
    for (unsigned room = 0; room < rooms; ++room) {
        // The results are dropped on purpose; the calls are made for the entries they fill.
        roomIsComplete(room);
        roomIsUnlocked(room);
    }
    numberOfCompletedRooms();
}

bool MemoizingLevelDataSource::roomIsComplete(unsigned room) const {
    // A room outside the lists (a caller error) is answered without being cached.
    if (room >= m_roomIsCompleteCache.size())
        return CompositeLevelDataSource::roomIsComplete(room);
    // An entry has three states: unset, false and true. A stored false is an answer too and is not
    // worked out again. The call below names the base class because a plain roomIsComplete(room)
    // would call this override again without end.
    std::optional<bool>& entry = m_roomIsCompleteCache[room];
    if (!entry)
        entry = CompositeLevelDataSource::roomIsComplete(room);
    return *entry;
}

bool MemoizingLevelDataSource::roomIsUnlocked(unsigned room) const {
    if (room >= m_roomisUnlockedCache.size())
        return CompositeLevelDataSource::roomIsUnlocked(room);
    std::optional<bool>& entry = m_roomisUnlockedCache[room];
    if (!entry)
        entry = CompositeLevelDataSource::roomIsUnlocked(room);
    return *entry;
}

unsigned MemoizingLevelDataSource::numberOfCompletedRooms() const {
    if (!m_numberOfCompletedRooms)
        m_numberOfCompletedRooms = CompositeLevelDataSource::numberOfCompletedRooms();
    return *m_numberOfCompletedRooms;
}

unsigned MemoizingLevelDataSource::countLevelsBeatenWithScore(int limit) const {
    // Counts are kept per limit: asking for 3 and then 5 makes two counts, and asking for 3 again
    // reads the map.
    auto it = m_levelsBeatenWithScore.find(limit);
    if (it == m_levelsBeatenWithScore.end())
        it = m_levelsBeatenWithScore
                 .emplace(limit, CompositeLevelDataSource::countLevelsBeatenWithScore(limit))
                 .first;
    return it->second;
}

// The pair's first text is the room id. The second is not needed, as no cache here is kept per
// level.
void MemoizingLevelDataSource::onBestScoreChanged(const std::pair<std::string, std::string>& level) {
    // A room id that no room has changes no room's completion.
    if (const std::optional<unsigned> room = roomFromId(level.first);
        room && *room < m_roomIsCompleteCache.size())
        m_roomIsCompleteCache[*room].reset();
    // A new best score can unlock any room.
    m_roomisUnlockedCache.assign(roomCount(), std::nullopt);
    m_numberOfCompletedRooms.reset();
    m_levelsBeatenWithScore.clear();
}

void MemoizingLevelDataSource::onUserDataReloaded() {
    setupCaches();
}
