#pragma once
// The recorded solution of every room level: taps at given frames of play that reach "levelComplete".
// The world steps at the fixed step on one thread and the random source is seeded, so a replay follows
// the same course each run. A level lists a few recorded solutions next to each other, all with the
// same number of shots, and each of them has to win with exactly that many: ragdolls tumble, so a
// change in the physics or the level that turns one of them into a near miss shows up at once, and is
// met by recording a winning solution close to it (or by mending the level). A room's par score is the
// sum of its levels' shots.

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
        {"Tutorial", "Walls Are Meant to Fall", oneShot({{140, 200}, {140, 180}, {120, 200}, {450, 200}})},
        {"Tutorial", "Swing Time", {{{48, 300, 185}}, {{40, 300, 185}}, {{56, 276, 174}}}},
        {"Tutorial", "Remote Control", {{{20, 300, 250}, {140, 160, 160}}, {{20, 300, 250}, {140, 160, 180}}}},
        {"Tutorial", "Handle With Care", oneShot({{192, 155}, {174, 155}, {156, 145}})},
        {"Tutorial", "Warp Zone", oneShot({{380, 280}, {380, 300}, {400, 280}})},
        // Tin Room: wooden things fall, pile up and give way
        {"Tin Room", "Tin Can Alley", oneShot({{370, 190}, {370, 220}, {340, 190}})},
        {"Tin Room", "Crate Escape", oneShot({{352, 200}, {345, 205}, {375, 205}})},
        {"Tin Room", "Wood Pile", oneShot({{305, 170}, {300, 170}, {275, 165}})},
        {"Tin Room", "Clogged", oneShot({{220, 160}, {250, 170}, {180, 150}})},
        {"Tin Room", "Tin Roof", oneShot({{355, 220}, {365, 220}, {350, 205}})},
        {"Tin Room", "Timber", oneShot({{240, 195}, {235, 190}, {215, 175}})},
        // Aluminum Room: ice that nothing grips, and fans that turn by themselves
        {"Aluminum Room", "Cold Front", oneShot({{180, 120}, {200, 110}, {150, 140}})},
        {"Aluminum Room", "Frostbite", oneShot({{80, 130}, {60, 130}, {65, 110}})},
        {"Aluminum Room", "Fan-tastic", oneShot({{132, 120}, {132, 115}, {108, 115}})},
        {"Aluminum Room", "Slip Slope", oneShot({{70, 220}, {72, 240}, {70, 260}})},
        {"Aluminum Room", "The Freezer",
         {{{20, 330, 80}, {170, 320, 120}}, {{20, 330, 80}, {170, 340, 120}}, {{20, 330, 80}, {170, 300, 140}}}},
        {"Aluminum Room", "Propeller", oneShot({{260, 155}, {275, 155}, {245, 170}})},
        // Brass Room: hinges that swing, spring back, give way and turn on motors
        {"Brass Room", "Pendulum", {{{72, 300, 135}}, {{72, 280, 133}}, {{76, 330, 138}}}},
        {"Brass Room", "Swing Gate", oneShot({{440, 80}, {430, 90}, {450, 70}})},
        {"Brass Room", "Trapdoor", oneShot({{125, 185}, {135, 180}, {165, 235}})},
        {"Brass Room", "Seesaw",
         {{{20, 210, 80}, {140, 388, 258}}, {{20, 210, 95}, {140, 385, 260}}, {{20, 195, 80}, {140, 388, 258}}}},
        {"Brass Room", "Weed Wacker", oneShot({{140, 270}, {130, 275}, {165, 240}})},
        {"Brass Room", "Clockwork", oneShot({{300, 180}, {360, 200}, {240, 155}})},
        // Nickel Room: bouncy pads, a loaded spring, a piston and things that move on their own
        {"Nickel Room", "Trampoline", oneShot({{430, 60}, {400, 70}, {410, 50}})},
        {"Nickel Room", "Rubber Room", oneShot({{160, 200}, {170, 200}, {160, 190}}), 300},
        {"Nickel Room", "Elevator", {{{160, 180, 150}}, {{170, 160, 150}}, {{150, 200, 150}}}},
        {"Nickel Room", "Spring Loaded", oneShot({{260, 120}, {270, 130}, {250, 120}})},
        {"Nickel Room", "Piston", {{{90, 75, 110}}, {{90, 50, 110}}, {{90, 75, 85}}}},
        {"Nickel Room", "Bumpers", oneShot({{150, 206}, {140, 206}, {190, 235}, {200, 250}})},
        // Silver Room: pipes that carry ragdolls through walls, up tubes and into other cannons
        {"Silver Room", "Drain", oneShot({{250, 240}, {300, 240}, {200, 250}})},
        {"Silver Room", "U-Bend", oneShot({{105, 285}, {105, 260}, {430, 285}})},
        {"Silver Room", "Siphon", oneShot({{106, 205}, {118, 202}, {130, 196}})},
        {"Silver Room", "Gurgle", oneShot({{290, 150}, {260, 170}, {320, 120}})},
        {"Silver Room", "Backflow",
         {{{20, 150, 240}, {80, 430, 135}}, {{20, 150, 240}, {80, 465, 135}}, {{20, 115, 240}, {80, 430, 135}}}},
        {"Silver Room", "Plumbers Nightmare",
         {{{20, 290, 240}, {80, 290, 205}, {140, 465, 240}},
          {{20, 290, 240}, {80, 290, 205}, {140, 465, 205}},
          {{20, 255, 240}, {80, 290, 205}, {140, 465, 240}}}},
        // Iron Room: weak or no gravity, magnets that pull and push, and cannons adrift in space
        {"Iron Room", "Moonwalk", oneShot({{245, 210}, {220, 235}, {195, 260}}), 300},
        {"Iron Room", "Lodestone", oneShot({{60, 260}, {60, 235}, {85, 235}}), 300},
        {"Iron Room", "Repulsor", oneShot({{60, 218}, {90, 222}, {40, 212}})},
        {"Iron Room", "Orbit", oneShot({{110, 230}, {120, 230}, {100, 230}})},
        {"Iron Room", "Space Oddity",
         {{{20, 240, 235}, {90, 430, 110}}, {{20, 240, 235}, {90, 450, 100}}, {{20, 240, 235}, {90, 410, 130}}}},
        {"Iron Room", "Ground Control",
         {{{20, 120, 260}, {80, 420, 265}}, {{20, 110, 250}, {80, 440, 265}}, {{20, 130, 270}, {90, 420, 270}}}},
        // Zinc Room: machines that remember: pegs, a turning wheel, switches, a ratchet and a lock with two keys
        {"Zinc Room", "Ball Drop", oneShot({{296, 296}, {310, 300}, {326, 284}}), 300},
        {"Zinc Room", "Gear Gate", oneShot({{95, 240}, {125, 230}, {110, 235}})},
        {"Zinc Room", "Flip Switch",
         {{{20, 275, 265}, {130, 400, 100}}, {{20, 290, 280}, {130, 380, 115}}, {{20, 260, 250}, {130, 420, 85}}}},
        {"Zinc Room", "Shuttle", {{{60, 280, 220}}, {{60, 260, 210}}, {{130, 280, 220}}}},
        {"Zinc Room", "Geared Up",
         {{{20, 260, 250}, {140, 260, 250}, {300, 400, 85}},
          {{20, 245, 250}, {140, 245, 250}, {300, 405, 70}},
          {{20, 260, 265}, {140, 260, 265}, {300, 420, 100}}}},
        {"Zinc Room", "Table Cloth",
         {{{20, 200, 55}, {120, 305, 265}, {320, 200, 175}},
          {{20, 200, 55}, {120, 305, 265}, {320, 215, 175}},
          {{20, 245, 55}, {120, 290, 265}, {320, 185, 160}}}},
        // Steel Room: a steel works of belts, hammers, presses, charges and a crane, all of it in Quintesson
        {"Steel Room", "Conveyor", {{{90, 200, 190}}, {{100, 200, 190}}, {{95, 180, 175}}}, 300},
        {"Steel Room", "Drop Forge", oneShot({{170, 110}, {145, 135}, {120, 135}})},
        {"Steel Room", "Punch Press", oneShot({{350, 240}, {350, 248}, {260, 248}}), 300},
        {"Steel Room", "Blast Furnace",
         {{{20, 260, 235}, {150, 390, 170}}, {{20, 260, 235}, {150, 350, 170}}, {{20, 260, 235}, {150, 410, 150}}}},
        {"Steel Room", "Crane",
         {{{20, 385, 185}, {130, 310, 310}}, {{20, 385, 185}, {130, 310, 285}}, {{20, 385, 185}, {130, 335, 310}}}},
        {"Steel Room", "Quintesson",
         {{{20, 150, 230}, {260, 430, 290}, {380, 330, 270}},
          {{20, 150, 230}, {260, 430, 290}, {380, 350, 290}}}},
        // Copper Room: pressure: steam jets, a drain well, a pipe, pressure tanks and a valve
        {"Copper Room", "Steam Vent", oneShot({{320, 145}, {335, 145}, {365, 145}})},
        {"Copper Room", "Suction", oneShot({{240, 190}, {230, 190}, {220, 190}})},
        {"Copper Room", "Pipeline", oneShot({{150, 105}, {165, 100}, {140, 80}})},
        {"Copper Room", "Under Pressure",
         {{{20, 300, 200}, {120, 400, 100}}, {{20, 250, 220}, {120, 420, 85}}, {{20, 330, 190}, {120, 380, 115}}}},
        {"Copper Room", "Blowout",
         {{{20, 300, 200}, {100, 280, 22}}, {{20, 290, 190}, {100, 270, 16}}, {{20, 310, 210}, {120, 280, 22}}}},
        {"Copper Room", "Pressure Valve",
         {{{20, 310, 220}, {150, 200, 100}}, {{20, 300, 210}, {150, 180, 95}}, {{20, 320, 230}, {150, 220, 105}}}},
        // Mercury Room: quicksilver that floats ragdolls, rises and falls, works a switch and carries a cannon;
        // gravity turned upside down
        {"Mercury Room", "Quicksilver", oneShot({{180, 240}, {160, 240}, {220, 240}}), 300},
        {"Mercury Room", "Retrograde", oneShot({{85, 128}, {95, 132}, {70, 126}})},
        {"Mercury Room", "Thermometer", {{{60, 210, 85}}, {{80, 210, 85}}, {{60, 185, 85}}}, 300},
        {"Mercury Room", "Mercury Switch",
         {{{20, 210, 310}, {220, 360, 110}}, {{20, 185, 285}, {220, 360, 110}}, {{20, 210, 310}, {220, 335, 85}}}},
        {"Mercury Room", "Messenger",
         {{{20, 320, 122}, {140, 155, 250}}, {{20, 330, 122}, {140, 155, 260}}, {{20, 310, 120}, {140, 152, 245}}},
         300},
        {"Mercury Room", "Philosophers Stone",
         {{{20, 160, 310}, {150, 360, 110}, {230, 435, 185}},
          {{20, 160, 310}, {150, 360, 110}, {230, 435, 160}},
          {{20, 160, 310}, {150, 360, 110}, {230, 410, 160}}}},
    };
    return all;
}

/// The recorded solution of the level, or null when it has none.
inline const Solution* recordedSolution(const std::string& room, const std::string& level) {
    for (const Solution& solution : recordedSolutions())
        if (solution.room == room && solution.level == level)
            return &solution;
    return nullptr;
}

} // namespace content_test
