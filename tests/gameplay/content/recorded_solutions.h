#pragma once
// The recorded solution of every room level: taps at given frames of play that reach "levelComplete".
// The world steps at the fixed step on one thread and the random source is seeded, so a replay follows
// the same course each run. Ragdolls tumble, so a small change in the physics can turn a winning shot
// into a near miss: a level lists a few recorded solutions next to each other, all with the same number
// of shots, and one of them has to win with exactly that many. A room's par score is the sum of its
// levels' shots.

#include <ostream>
#include <string>
#include <vector>

namespace content_test {

struct Tap {
    int frame; ///< frames of play (after the intro) before the tap
    float x;   ///< screen point, origin bottom left
    float y;
};

struct Solution {
    std::string room;
    std::string level;
    std::vector<std::vector<Tap>> alternatives; ///< each a complete solution
    int budget = 250; ///< frames after the last tap within which the level must be won
    /// For a one-shot level: the body that a single winning shot must use (a bomb that goes off, or a
    /// body that is moved or swallowed); empty when any single shot may win.
    std::string key = {};
    int shots() const { return alternatives.empty() ? 0 : static_cast<int>(alternatives.front().size()); }
};

inline void PrintTo(const Solution& solution, std::ostream* out) {
    *out << solution.room << "/" << solution.level;
}

/// Single-shot alternatives fired 20 frames into play, one per point.
inline std::vector<std::vector<Tap>> oneShot(std::initializer_list<std::pair<float, float>> points) {
    std::vector<std::vector<Tap>> out;
    for (const auto& [x, y] : points)
        out.push_back({{20, x, y}});
    return out;
}

inline const std::vector<Solution>& recordedSolutions() {
    static const std::vector<Solution> all = {
        // Tutorial
        {"Tutorial", "First Shot", {{{20, 360, 192}}, {{20, 360, 200}}}},
        {"Tutorial", "Walls Are Meant to Fall", oneShot({{140, 200}, {140, 180}, {120, 200}, {440, 200}})},
        {"Tutorial", "Swing Time", {{{20, 410, 250}}, {{20, 160, 190}}, {{20, 390, 220}}, {{20, 180, 190}}}},
        {"Tutorial", "Remote Control", {{{20, 180, 250}, {140, 320, 160}}, {{20, 180, 250}, {140, 320, 180}}}},
        {"Tutorial", "Handle With Care", oneShot({{340, 120}, {320, 120}, {300, 140}}), 250, "bomb"},
        {"Tutorial", "Warp Zone", oneShot({{100, 280}, {100, 300}, {80, 280}})},
        // Tin Room: wooden things fall, pile up and give way
        {"Tin Room", "Tin Can Alley", oneShot({{140, 190}, {110, 190}, {110, 220}})},
        {"Tin Room", "Crate Escape", oneShot({{380, 190}, {350, 190}, {410, 220}})},
        {"Tin Room", "Wood Pile", oneShot({{350, 130}, {380, 100}, {410, 100}})},
        {"Tin Room", "Clogged", oneShot({{320, 160}, {290, 160}, {380, 190}})},
        {"Tin Room", "Tin Roof", oneShot({{130, 220}, {115, 205}, {145, 205}})},
        {"Tin Room", "Timber", oneShot({{355, 220}, {385, 220}, {175, 175}})},
        // Aluminum Room: ice that nothing grips, and fans that turn by themselves
        {"Aluminum Room", "Cold Front", oneShot({{430, 90}, {405, 90}, {430, 115}})},
        {"Aluminum Room", "Frostbite", oneShot({{380, 140}, {430, 140}, {405, 140}})},
        {"Aluminum Room", "Fan-tastic", {{{65, 400, 130}}, {{65, 420, 130}}, {{65, 360, 130}}}},
        {"Aluminum Room", "Slip Slope", oneShot({{180, 190}, {205, 190}, {155, 190}})},
        {"Aluminum Room", "The Freezer",
         {{{20, 330, 80}, {170, 320, 120}}, {{20, 330, 80}, {170, 340, 120}}, {{20, 330, 80}, {170, 300, 140}}}},
        {"Aluminum Room", "Propeller", oneShot({{405, 240}, {230, 240}, {255, 240}})},
        // Brass Room: hinges that swing, spring back, give way and turn on motors
        {"Brass Room", "Pendulum", oneShot({{205, 115}, {205, 140}, {180, 115}})},
        {"Brass Room", "Swing Gate", oneShot({{440, 80}, {440, 100}, {400, 80}})},
        {"Brass Room", "Trapdoor", oneShot({{140, 180}, {120, 180}, {120, 200}})},
        {"Brass Room", "Seesaw", oneShot({{230, 240}, {205, 240}, {280, 265}})},
        {"Brass Room", "Weed Wacker", oneShot({{430, 115}, {405, 115}, {380, 115}})},
        {"Brass Room", "Clockwork", oneShot({{430, 115}, {405, 115}, {380, 115}})},
        // Nickel Room: bouncy pads, a loaded spring, a piston and things that move on their own
        {"Nickel Room", "Trampoline", oneShot({{410, 60}, {430, 60}, {410, 50}})},
        {"Nickel Room", "Rubber Room", oneShot({{160, 200}, {170, 200}, {160, 190}}), 300},
        {"Nickel Room", "Elevator", oneShot({{430, 180}, {420, 180}, {430, 190}})},
        {"Nickel Room", "Spring Loaded", oneShot({{260, 120}, {270, 130}, {250, 120}})},
        {"Nickel Room", "Piston", {{{90, 405, 110}}, {{90, 430, 110}}, {{90, 405, 85}}}},
        {"Nickel Room", "Bumpers", oneShot({{185, 250}, {200, 250}, {200, 235}, {170, 220}})},
        // Silver Room: pipes that carry ragdolls through walls, up tubes and into other cannons
        {"Silver Room", "Drain", oneShot({{220, 275}, {220, 240}, {255, 275}})},
        {"Silver Room", "U-Bend", oneShot({{105, 285}, {105, 260}, {430, 285}})},
        {"Silver Room", "Siphon", oneShot({{150, 205}, {185, 205}, {150, 240}})},
        {"Silver Room", "Gurgle", oneShot({{325, 205}, {360, 205}, {325, 240}})},
        {"Silver Room", "Backflow",
         {{{20, 150, 240}, {80, 430, 135}}, {{20, 150, 240}, {80, 465, 135}}, {{20, 115, 240}, {80, 430, 135}}}},
        {"Silver Room", "Plumbers Nightmare",
         {{{20, 290, 240}, {80, 290, 205}, {140, 465, 240}},
          {{20, 290, 240}, {80, 290, 205}, {140, 465, 205}},
          {{20, 255, 240}, {80, 290, 205}, {140, 465, 240}}}},
    };
    return all;
}

} // namespace content_test
