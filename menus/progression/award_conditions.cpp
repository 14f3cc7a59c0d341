/*
 * Judges whether an award is earned, with small predicates that store nothing of their own and a
 * table that pairs each award number with a predicate, an icon and arguments. The thresholds are
 * template parameters because a table cell is a plain function pointer with nowhere to keep a
 * number. A row's position is its award number, so inserting or moving a row gives other numbers
 * the wrong rule and icon. The template bodies are defined here and not in the header, so an
 * instance that the table does not use will not link when another source file asks for it.
 */
#include "menus/progression/award_conditions.h"

#include "gameplay/user_data.h"
#include "menus/catalogue/level_data_source.h"

namespace {

/// The level last played, when it is stored, in the catalogue and beaten.
bool lastLevelIsBeaten(const zd2::UserData& data, const LevelDataSource& levelData) {
    // Checked first, so that the stored pair is not read when there is no last level.
    if (!data.haveLastLevel())
        return false;
    const zd2::UserData::LevelId last = data.getLastLevel();
    // The level is stored by id and name while the beaten check takes indexes, so the catalogue
    // has to translate. A level it does not hold gives no path and counts as not beaten.
    const OptionalLevelIndexPath path = levelData.findPathForRoomId(last.first, last.second);
    return path && levelData.levelIsBeaten(path->level, path->room);
}

} // namespace

// Counts levels whose score is exactly 1, and the limit is inclusive: with N = 15, 14 such levels
// fail and 15 pass. A count of 30 satisfies the rows for 15 and 30 but not the one for 50.
template <unsigned N>
bool levelsBeatenInOneShot(const zd2::UserData&, const LevelDataSource* levelData, const AwardArguments&) {
    return levelData && levelData->countLevelsBeatenWithScore(1) >= N;
}

// Looks at the score of the row's own level, not at the level just played, so it can also come
// true in a later unlock call. For N = 2, scores 1 and 2 pass while 0 and 3 fail.
template <int N>
bool levelBeatenInShots(const zd2::UserData&, const LevelDataSource* levelData, const AwardArguments& args) {
    // The lookup needs both arguments, so a row that leaves either one null can never be earned
    // through this condition.
    if (!levelData || !args.roomId || !args.levelName)
        return false;
    const OptionalLevelIndexPath path = levelData->findPathForRoomId(args.roomId, args.levelName);
    if (!path)
        return false;
    const int score = levelData->scoreForLevel(path->level, path->room);
    // The lower bound matters: without it a score of 0 or less would pass every limit.
    return score >= 1 && score <= N;
}

// Counts resets, not ragdolls. With N = 10, nine resets fail even if the level is beaten. The null
// test must stay ahead of `*levelData`, and the comparison spares the catalogue search while the
// count is too low.
template <int N>
bool levelBeatenInConsecutiveTries(const zd2::UserData& data, const LevelDataSource* levelData,
                                   const AwardArguments&) {
    return levelData && data.getCurrentLevelResetCount() >= N && lastLevelIsBeaten(data, *levelData);
}

// Exactly N is enough: 100 ragdolls satisfy N = 100 and 99 do not. Firing that many earns nothing
// while the level remains unbeaten.
template <int N>
bool levelBeatenUsingMoreThanXRagdolls(const zd2::UserData& data, const LevelDataSource* levelData,
                                       const AwardArguments&) {
    return levelData && data.getCurrentLevelRagdollsFired() >= N && lastLevelIsBeaten(data, *levelData);
}

bool roomComplete(const zd2::UserData&, const LevelDataSource* levelData, const AwardArguments& args) {
    if (!levelData || !args.roomId)
        return false;
    // A room the catalogue does not hold is not complete; room 0 does not answer for it.
    const std::optional<unsigned> room = levelData->roomFromId(args.roomId);
    // The first test is for the presence of an index, not for its value, so a room at index 0 is
    // still checked.
    return room && levelData->roomIsComplete(*room);
}

bool gameComplete(const zd2::UserData&, const LevelDataSource* levelData, const AwardArguments&) {
    return levelData && levelData->gameIsComplete();
}

// The completeness test is essential, because a game barely begun could have a total low enough to
// pass the limit. A lower total satisfies more rows: 700 passes 800 and 1200 but not 550.
template <int N>
bool gameCompleteUsingMaxRagdolls(const zd2::UserData&, const LevelDataSource* levelData,
                                  const AwardArguments&) {
    return levelData && levelData->gameIsComplete() && levelData->totalScore() <= N;
}

// Needs no catalogue, so it can hold even when that pointer is null. The rows build on each other:
// 2000 fired satisfies 500 and 2000 but not 5000.
template <int N>
bool totalRagdollsFired(const zd2::UserData& data, const LevelDataSource*, const AwardArguments&) {
    return data.totalRagdollsFired() >= N;
}

// Also independent of the catalogue; the twentieth poke is the one that meets N = 20.
template <int N>
bool menuRagdollPokedTooMuch(const zd2::UserData& data, const LevelDataSource*, const AwardArguments&) {
    return data.totalRagdollPokeCount() >= N;
}

// clang-format off
const AwardInfo g_awards_info[kAwardCount] = {
    {levelsBeatenInOneShot<15>,                 "CrackShot.png",            {nullptr, nullptr}},
    {levelsBeatenInOneShot<30>,                 "Marksman.png",             {nullptr, nullptr}},
    {levelsBeatenInOneShot<50>,                 "Sniper.png",               {nullptr, nullptr}},
    {levelBeatenInShots<1>,                     "WallsMeantToFall.png",     {"Tutorial", "Walls Are Meant to Fall"}},
    {levelBeatenInShots<1>,                     "Fantastic.png",            {"Aluminum Room", "Fan-tastic"}},
    {levelBeatenInShots<1>,                     "BallDrop.png",             {"Zinc Room", "Ball Drop"}},
    {levelBeatenInShots<2>,                     "SpaceOddity.png",          {"Iron Room", "Space Oddity"}},
    {levelBeatenInShots<5>,                     "Freezer.png",              {"Aluminum Room", "The Freezer"}},
    {levelBeatenInShots<2>,                     "UnderPressure.png",        {"Copper Room", "Under Pressure"}},
    {levelBeatenInShots<3>,                     "GearedUp.png",             {"Zinc Room", "Geared Up"}},
    {levelBeatenInShots<4>,                     "PlumbersNightmare.png",    {"Silver Room", "Plumbers Nightmare"}},
    {levelBeatenInShots<3>,                     "TableCloth.png",           {"Zinc Room", "Table Cloth"}},
    {levelBeatenInConsecutiveTries<10>,         "DontSucceed.png",          {nullptr, nullptr}},
    {roomComplete,                              "TutorialDone.png",         {"Tutorial", nullptr}},
    {roomComplete,                              "TinMan.png",               {"Tin Room", nullptr}},
    {roomComplete,                              "AluminumWonder.png",       {"Aluminum Room", nullptr}},
    {roomComplete,                              "ShowSomeBrass.png",        {"Brass Room", nullptr}},
    {roomComplete,                              "SaintNickelus.png",        {"Nickel Room", nullptr}},
    {roomComplete,                              "Zinctastic.png",           {"Zinc Room", nullptr}},
    {roomComplete,                              "Conductor.png",            {"Copper Room", nullptr}},
    {roomComplete,                              "ASilverofHope.png",        {"Silver Room", nullptr}},
    {roomComplete,                              "IronClad.png",             {"Iron Room", nullptr}},
    {roomComplete,                              "SteelYourself.png",        {"Steel Room", nullptr}},
    {gameComplete,                              "KingOTRagdolls.png",       {nullptr, nullptr}},
    {gameCompleteUsingMaxRagdolls<550>,         "EvenPossible.png",         {nullptr, nullptr}},
    {gameCompleteUsingMaxRagdolls<800>,         "Conservationist.png",      {nullptr, nullptr}},
    {gameCompleteUsingMaxRagdolls<1200>,        "ThriftyCompletionist.png", {nullptr, nullptr}},
    {totalRagdollsFired<500>,                   "RagdollGrenadier.png",     {nullptr, nullptr}},
    {totalRagdollsFired<2000>,                  "RagdollBombadier.png",     {nullptr, nullptr}},
    {totalRagdollsFired<5000>,                  "RagdollCannoneer.png",     {nullptr, nullptr}},
    {levelBeatenUsingMoreThanXRagdolls<100>,    "WhateverItTakes.png",      {nullptr, nullptr}},
    {menuRagdollPokedTooMuch<20>,               "StopPokingMe.png",         {nullptr, nullptr}},
    {levelBeatenInShots<1>,                     "WoodPile.png",             {"Tin Room", "Wood Pile"}},
    {levelBeatenInShots<2>,                     "RemoteControl.png",        {"Tutorial", "Remote Control"}},
    {levelBeatenInShots<1>,                     "Clogged.png",              {"Tin Room", "Clogged"}},
    {levelBeatenInShots<2>,                     "WeedWhacker.png",          {"Brass Room", "Weed Wacker"}},
};
// clang-format on
