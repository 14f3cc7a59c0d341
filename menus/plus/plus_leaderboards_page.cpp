/*
 * Builds one row per usable room leaderboard and a last row for the total score, then fills in the
 * best scores as answers arrive. The player's own scores are written while the rows are built; the
 * best column starts as "-". Answers carry only a leaderboard number, so the rows are searched for
 * that number. Pages that should receive scores have to come from make(), since the constructor
 * alone sends no requests.
 */
#include "menus/plus/plus_leaderboards_page.h"

#include "menus/catalogue/level_data_source.h"
#include "online/plus/kit_look.h"
#include "online/plus/kit_ui.h"
#include "platform/localization.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {

constexpr unsigned kScoreCap = 999;
constexpr unsigned kTotalScoreCap = 999999;

// Limits a score to what its kind of leaderboard may display. For a room 1200 becomes "999" and -5
// becomes "0", while a total of 1200 stays "1200". The wide signed parameter takes both the
// catalogue's scores and the network's unsigned ones.
std::string shown(long long score, unsigned leaderboard) {
    const long long cap = leaderboard == PlusLeaderboards::kTotalScoreLeaderboardIndex ? kTotalScoreCap : kScoreCap;
    return std::to_string(std::clamp(score, 0LL, cap));
}

} // namespace

std::shared_ptr<PlusLeaderboardsPage> PlusLeaderboardsPage::make(const ui::Rect& frame,
                                                                 const LevelDataSource& levelData) {
    // The delegate is handed over as a shared pointer, which does not exist until construction has
    // finished, so the requests cannot move into the constructor. By now the rows exist too, and
    // even an immediate answer finds its label.
    auto page = std::make_shared<PlusLeaderboardsPage>(frame, levelData);
    PlusLeaderboards leaderboards;
    leaderboards.setDelegate(page); // weakly: a page that has gone hears nothing
    for (unsigned index : page->leaderboardIndices())
        leaderboards.retrieveTopScoreForLeaderboardIndex(index);
    return page;
}

PlusLeaderboardsPage::PlusLeaderboardsPage(const ui::Rect& frame, const LevelDataSource& levelData) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    const float w = frame.width();
    addSubview(plus::makeKitLabel({0, 0, w / 2, 28}, platform::localized("Plus+ Leaderboards Title"),
                                  plus::kitBoldFont(20)));
    // These positions and the width of 70 match the best and yours labels in addRow(); change them
    // together. The headings sit on the page, not in the list, so they stay put while the rows
    // scroll.
    const struct {
        float x;
        const char* key;
    } headings[] = {{w - 226, "Plus+ Leaderboards Best"}, {w - 152, "Plus+ Leaderboards Yours"}};
    for (const auto& heading : headings) {
        auto label = plus::makeKitLabel({heading.x, 8, 70, 20}, platform::localized(heading.key), plus::kitFont(13));
        label->setTextAlignment(ui::TextAlignment::Right);
        label->setTextColor(plus::kitDimTextColor());
        addSubview(label);
    }

    m_list = std::make_shared<ui::ScrollView>(ui::Rect(0, 32, w, frame.height() - 32));
    m_list->setClipsToBounds(true);
    m_list->setAlwaysBounceVertical(true);
    addSubview(m_list);

    for (unsigned room = 0; room < levelData.roomCount(); ++room) {
        if (!levelData.roomHasLeaderboard(room))
            continue;
        const std::optional<int> index = levelData.leaderboardIndexForRoom(room);
        // The sign is tested before the cast, which would turn -1 into a huge valid-looking
        // number. A room using the total's number would also receive the total's best score, as
        // answers are matched by number.
        if (!index || *index < 0 || unsigned(*index) == PlusLeaderboards::kTotalScoreLeaderboardIndex)
            continue; // refused by the content check; never shown as the total's
        addRow(levelData.localizedRoomName(room), unsigned(*index),
               levelData.roomIsComplete(room) ? shown(levelData.scoreForRoom(room), unsigned(*index)) : "-");
    }
    addRow(platform::localized("Plus+ Leaderboards Total"), PlusLeaderboards::kTotalScoreLeaderboardIndex,
           levelData.gameIsComplete()
               ? shown(levelData.totalScore(), PlusLeaderboards::kTotalScoreLeaderboardIndex)
               : "-");
    // Has to follow the last addRow(): 9 rooms and the total make 10 rows, 400 points high.
    m_list->setContentSize({w, kRowHeight * float(m_rows.size())});
}

void PlusLeaderboardsPage::addRow(const std::string& title, unsigned leaderboard, const std::string& yours) {
    const float w = bounds().width();
    // The row is not in m_rows yet, so the size is its own position: the third row sees 2 and
    // starts at 80.
    const float y = kRowHeight * float(m_rows.size());
    auto row = std::make_shared<ui::View>(ui::Rect(0, y, w, kRowHeight));
    row->setBackgroundColor(m_rows.size() % 2 ? ui::Color::clear() : ui::Color::white(1, 0.05f));
    m_list->addSubview(row);

    Row r;
    r.leaderboard = leaderboard;
    r.title = plus::makeKitLabel({8, 9, w - 240, 22}, title, plus::kitBoldFont(16));
    r.best = plus::makeKitLabel({w - 226, 9, 70, 22}, "-", plus::kitBoldFont(16));
    r.best->setTextAlignment(ui::TextAlignment::Right);
    r.yours = plus::makeKitLabel({w - 152, 9, 70, 22}, yours, plus::kitFont(16));
    r.yours->setTextAlignment(ui::TextAlignment::Right);
    r.open = plus::makeKitButton({w - 72, 5, 66, 30}, platform::localized("Plus+ Leaderboards Open"));
    r.open->addTarget(
        this,
        [leaderboard](ui::Control&) { plus::KitUI::shared().openOverlay(plus::leaderboardPath(leaderboard)); },
        ui::ControlEventTouchUpInside);
    // The casts give the braced list a single element type; label and button pointers would not
    // deduce one.
    for (const auto& view : {std::static_pointer_cast<ui::View>(r.title), std::static_pointer_cast<ui::View>(r.best),
                             std::static_pointer_cast<ui::View>(r.yours), std::static_pointer_cast<ui::View>(r.open)})
        row->addSubview(view);
    m_rows.push_back(std::move(r));
}

void PlusLeaderboardsPage::plusLeaderboardRetrievedTopScore(unsigned score, unsigned leaderboardIndex) {
    // The search does not stop at the first match, so rows sharing a number are all updated; an
    // unknown number changes nothing.
    for (Row& row : m_rows)
        if (row.leaderboard == leaderboardIndex)
            row.best->setText(shown(score, leaderboardIndex));
}

// Puts the dash back even if a score was already displayed.
void PlusLeaderboardsPage::plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) {
    for (Row& row : m_rows)
        if (row.leaderboard == leaderboardIndex)
            row.best->setText("-");
}

std::vector<unsigned> PlusLeaderboardsPage::leaderboardIndices() const {
    std::vector<unsigned> out;
    for (const Row& row : m_rows)
        out.push_back(row.leaderboard);
    return out;
}

std::vector<std::string> PlusLeaderboardsPage::rowTexts() const {
    std::vector<std::string> out;
    for (const Row& row : m_rows)
        out.push_back(row.title->text() + ": " + row.best->text() + " / " + row.yours->text());
    return out;
}
