/*
 * Holds a hand-written account of what one call of a native function costs when a level's script
 * makes it, and hands it out as a read-only view. Each row pairs a name as Lua sees it with a cost
 * class and the reason for that class. The rows run from Lua's own libraries through the global
 * functions and the game's classes to the metatable entries and callbacks. It is data alone:
 * nothing here measures, charges or refuses a call, so the limits the reasons mention (the stack,
 * the memory cap, the object cap) are kept by the code that does the work.
 */
#include "gameplay/native_call_costs.h"

namespace zd2 {

namespace {

// A call whose work stays under a fixed figure whatever the script hands over. That figure need
// not be small: select, math.max and string.char may go through the stack's 8,000 values and still
// belong here, and Game.getLevelName pushes up to 4 KB. Calls that just raise an error, such as
// Game.new and table.setn, are here as well. A function that runs another one is judged without
// it: pcall is constant because what it calls has an entry of its own. The short names of these
// three constants let a row read as a plain sentence of name, class and reason.
constexpr CallCost Constant = CallCost::Constant;
// A call whose work grows with the size of something another limit already bounds: a Lua string or
// table by the memory cap, a list of level objects by the object cap. The size meant is not always
// that of an argument: string.rep is linear in its result, so a short string with a large count is
// a long call. One unbounded text is enough to leave Constant: Object_MTP.__newindex raises an
// error as Body_MTC.__newindex does, but its message names the key, a Lua string of any length.
// The worst case decides, as for next, which may have to pass many empty slots.
constexpr CallCost Linear = CallCost::Linear;
// A call that pays for its steps while it runs, because its work can go far beyond one pass over
// its input. Pattern matching may try the same text many times over, and a sort compares its
// elements more than once. Inserting at the front of a table of 1,000 elements moves 1,000 of
// them, and building that table from the front takes 0 + 1 + ... + 999 = 499,500 moves. For
// table.insert and table.remove the charge comes before the move, so a refused one has not shifted
// that element. Lua visitors and comparators pay by their own instructions, native ones by the
// call.
constexpr CallCost Charged = CallCost::Charged;

// Names follow a few conventions. A trailing "()" means the function that a call returns:
// string.gmatch makes an iterator at constant cost, while "string.gmatch()" is that iterator and
// is charged as it matches. A leading "*" stands for every class metatable, and Body.new covers
// the one closure that all level classes share. The same method may have two rows with different
// classes: Game.setBackground loads an image, Game_MTC.setBackground merely raises an error. Class
// and reason are plain data that nothing ties to the function described, so a binding whose work
// changes needs both read again. The compiler counts the rows, so adding one needs no other edit.
const NativeCallCost kNativeCallCosts[] = {
    // Lua's base functions a level keeps.
    {"assert", Linear, "answers its arguments; a failed one raises a copy of its message, with a position"},
    {"error", Linear, "raises its value; a text with a position is copied"},
    {"ipairs", Constant, "answers its iterator"},
    {"ipairs()", Constant, "one index of the table"},
    {"next", Linear, "a scan past the empty slots of the table, which the memory cap bounds"},
    {"pairs", Constant, "answers next"},
    {"pcall", Constant, "what it calls is bounded by its own entry"},
    {"select", Constant, "its arguments, at most the stack's 8,000"},
    {"tonumber", Linear, "reads the string"},
    {"tostring", Constant,
     "a number's text, a string as it is, any other value's type and address; a class's "
     "objects by their __tostring, which pushes the class's name"},
    {"type", Constant, "one name"},
    {"unpack", Linear,
     "the border search as table.getn's when no end is given; at most the stack's 8,000 values, a longer "
     "range refused before it is counted"},
    {"print", Linear, "its arguments as text, one line of the debug log"},

    // Lua's string library (string values' methods are the same functions).
    {"(string).__index", Constant, "one lookup in the string table"},
    {"string.byte", Constant, "at most the stack's 8,000 values; more is refused"},
    {"string.char", Constant, "its arguments, at most the stack's 8,000"},
    {"string.find", Charged,
     "each step of the matcher charged as it runs; a plain search (the plain flag, or no special "
     "character) linear in the subject"},
    {"string.format", Linear, "the format and its arguments; widths and precisions take two digits"},
    {"string.gmatch", Constant, "makes the iterator; the matching is the iterator's"},
    {"string.gmatch()", Charged, "the next match, each step of the matcher charged as it runs"},
    {"string.gsub", Charged,
     "each step of the matcher charged as it runs; the replacement's length charged at every match it "
     "makes, a native replacement a call; the result, which the memory cap bounds"},
    {"string.len", Constant, "the length the string keeps"},
    {"string.lower", Linear, "one pass over the string"},
    {"string.match", Charged, "each step of the matcher charged as it runs"},
    {"string.rep", Linear, "the result, which the memory cap bounds; none for an empty string or count"},
    {"string.reverse", Linear, "one pass over the string"},
    {"string.sub", Linear, "the part it copies"},
    {"string.upper", Linear, "one pass over the string"},

    // Lua's table library.
    {"table.concat", Linear,
     "the border search as table.getn's when no end is given; the elements it joins, each present in "
     "the table, and the result"},
    {"table.foreach", Charged,
     "a call of the visitor for each key: a Lua visitor's instructions, a native one charged a call; the "
     "walk between them once over the table, which the memory cap bounds"},
    {"table.foreachi", Charged,
     "the border search as table.getn's; a call of the visitor for each index up to the border: a Lua "
     "visitor's instructions, a native one charged a call"},
    {"table.getn", Linear, "the border search: logarithmic, at worst the table's own keys"},
    {"table.insert", Charged,
     "the border search as table.getn's; each element it moves up charged, before the move"},
    {"table.maxn", Linear, "every key of the table"},
    {"table.remove", Charged,
     "the border search as table.getn's; each element it moves down charged, before the move"},
    {"table.setn", Constant, "raises: obsolete"},
    {"table.sort", Charged,
     "the border search as table.getn's; each comparison charged: two strings by the bytes it may walk, "
     "other values one each, a Lua comparator by its instructions, a native one a call"},

    // Lua's math library.
    {"math.abs", Constant, "one number"},
    {"math.acos", Constant, "one number"},
    {"math.asin", Constant, "one number"},
    {"math.atan", Constant, "one number"},
    {"math.atan2", Constant, "two numbers"},
    {"math.ceil", Constant, "one number"},
    {"math.cos", Constant, "one number"},
    {"math.cosh", Constant, "one number"},
    {"math.deg", Constant, "one number"},
    {"math.exp", Constant, "one number"},
    {"math.floor", Constant, "one number"},
    {"math.fmod", Constant, "two numbers"},
    {"math.frexp", Constant, "one number"},
    {"math.ldexp", Constant, "two numbers"},
    {"math.log", Constant, "one number"},
    {"math.log10", Constant, "one number"},
    {"math.max", Constant, "its arguments, at most the stack's 8,000"},
    {"math.min", Constant, "its arguments, at most the stack's 8,000"},
    {"math.modf", Constant, "one number"},
    {"math.pow", Constant, "two numbers"},
    {"math.rad", Constant, "one number"},
    {"math.random", Constant, "one number"},
    {"math.randomseed", Constant, "one number"},
    {"math.sin", Constant, "one number"},
    {"math.sinh", Constant, "one number"},
    {"math.sqrt", Constant, "one number"},
    {"math.tan", Constant, "one number"},
    {"math.tanh", Constant, "one number"},

    // Globals
    {"printForLua", Linear, "formats the text once for the debug log: linear in the Lua string"},
    {"publishEvent", Linear,
     "copies the name (Lua string); a level's event: one data sound, a switch or a zoom"},
    {"getTime", Constant, "reads the clock"},
    {"calcGameCoord", Constant, "one vector through the camera's matrices"},
    {"calcScreenCoord", Constant, "one vector through the camera's matrices"},

    // Game, the global `game`
    {"Game.new", Constant, "refused with an error: there is one game"},
    {"Game.recommendReset", Constant, "sets a flag"},
    {"Game.getCrosshairPosition", Constant, "one vector through the camera's matrices"},
    {"Game.setCrosshairPosition", Constant, "one vector through the camera's matrices, stored"},
    {"Game.setStartupCrosshairPosition", Constant, "stores a vector"},
    {"Game.getCrosshairActive", Constant, "reads a flag"},
    {"Game.getLevelName", Constant, "pushes the name, kept to 4 KB"},
    {"Game.setLevelName", Linear, "measures the Lua string, keeps 4 KB of it and publishes that"},
    {"Game.getHudOnTop", Constant, "reads a flag"},
    {"Game.setHudOnTop", Constant, "stores a flag and publishes a notice"},
    {"Game.getHudFlip", Constant, "reads a flag"},
    {"Game.setHudFlip", Constant, "stores a flag and publishes a notice"},
    {"Game.getBackgroundName", Constant, "pushes the name, at most 1 KB"},
    {"Game.getBackgroundColor", Constant, "pushes one colour"},
    {"Game.setBackground", Linear,
     "measures the name; one of at most 1 KB loads one image of the game's data"},
    {"Game.setBackgroundColor", Constant, "stores a colour and publishes it"},
    {"Game.getGravityAngle", Constant, "arithmetic on the gravity vector"},
    {"Game.getGravityForce", Constant, "arithmetic on the gravity vector"},
    {"Game.setGravity", Constant, "refuses non-numbers, clamps the force, stores and publishes it"},
    {"Game.getLevelTransition", Constant, "reads an int"},
    {"Game.setLevelTransition", Constant, "stores an int and publishes its name"},
    {"Game.getTotalRagdolls", Constant, "sums the catalogue's room scores: a count fixed by the game's data"},
    {"Game.setLaserSightOverride", Constant, "sets a flag"},
    {"Game.setHideHud", Constant, "sets a flag"},
    {"Game.setDisableInput", Constant, "sets a flag"},
    {"Game.setDisableTitle", Constant, "sets a flag"},
    {"Game_MT.__gc", Constant, "does nothing: the one game is not Lua's to destroy"},

    // ObjectManager, the global `object_mgr`
    {"ObjectManager.createGeometry", Constant, "one geom, charged against the object cap"},
    {"ObjectManager.createBody", Linear,
     "one body charged against the object cap; a cannon looks over the bodies"},
    {"ObjectManager.createJoint", Constant, "one joint, charged against the object cap"},
    {"ObjectManager.createGravityRegion", Constant, "one region, charged against the object cap"},
    {"ObjectManager.releaseObject", Linear,
     "the object and the parents and children it leaves alone, a body's lone children together in one "
     "pass over the lists; a cannon or portal is forgotten by the ragdolls (object cap)"},
    {"ObjectManager.getObjectsOfType", Linear, "a table of one type's objects (object cap)"},
    {"ObjectManager.getObjectWithName", Linear,
     "copies the name; compares 1 KB of it with each object's name (object cap)"},
    {"ObjectManager.getKillRadius", Constant, "reads a float"},
    {"ObjectManager.setKillRadius", Constant, "stores a float and publishes it"},
    {"ObjectManager.setActiveCannon", Linear,
     "finds the cannon in the lists, sets each cannon's state (object cap)"},
    {"ObjectManager.resetActiveCannon", Linear,
     "writes 'active' of every cannon among the bodies (object cap)"},

    // Object: every level object
    {"Object.new", Constant, "one plain object of kind NONE, without properties, in Lua memory"},
    {"Body.new", Constant, "refused with an error (one closure for every level class's new)"},
    {"Object.getType", Constant, "reads a field"},
    {"Object.getPropertyList", Constant, "the names of the class's rows: a fixed list"},
    {"Object.getPropertyAsString", Linear,
     "copies the name (Lua string); formats one row, texts kept to 8 KB"},
    {"Object.setSelected", Constant, "stores two flags"},
    {"Object.setPickable", Constant, "stores a flag"},
    {"Object.pick", Linear, "a body tests each of its geoms (object cap), a geom its one shape"},
    {"Object.pickInRegion", Linear, "a body tests each of its geoms (object cap), a geom its one point"},
    {"Object.getParents", Constant, "a table of at most two parents"},
    {"Object.getChildren", Linear, "a table of the body's geoms and joints (object cap)"},
    {"Object.addChild", Linear,
     "a body grows its rectangle by the geom, or measures it again over its geoms when one has moved "
     "(object cap)"},
    {"Object.removeChild", Linear,
     "finds the child among the body's, re-measures the rectangle (object cap)"},
    {"Object.attachToPhysics", Linear,
     "a body lets its ODE geoms go when attached, makes one per geom; scans the attached list (object cap)"},
    {"Object.detachFromPhysics", Linear,
     "destroys the body's ODE geoms in one pass; scans the attached list (object cap)"},
    {"Object_MTP.getProperty", Linear, "copies the name (Lua string) and pushes one value"},
    {"Object_MTP.getPropertyDefault", Linear,
     "copies the name; makes one fresh object of the class to read it"},
    {"Object_MTP.setProperty", Linear,
     "copies name and value (texts kept to 8 KB); one on-set: an image or a label, the update code "
     "compiled and run, a body re-measured or attached again over its geoms (object cap)"},
    {"Object_MTP.setProperties", Linear,
     "setProperty of each of the class's rows (a fixed list) the table names"},
    {"Object_MTP.__eq", Constant, "compares two handles"},

    // Body
    {"Body.getType", Constant, "reads a field"},
    {"Body.getRect", Constant, "reads the rectangle"},
    {"Body.getPosition", Linear, "a static attached body averages its geoms' positions (object cap)"},
    {"Body.setPosition", Linear, "a static body moves each of its geoms (object cap)"},
    {"Body.getRotation", Linear, "the ODE body, or the first of the geoms with a shape (object cap)"},
    {"Body.setRotation", Linear, "a static body turns each of its geoms (object cap)"},
    {"Body.getVelocity", Constant, "reads the ODE body"},
    {"Body.setVelocity", Constant, "refuses non-numbers, sets the ODE body"},
    {"Body.setAngularVelocity", Constant, "refuses non-numbers, sets the ODE body"},

    // Geom
    {"Geom.getSimulatedPosition", Constant, "reads the ODE geom or the design pose"},
    {"Geom.getSimulatedRotation", Constant, "reads the ODE geom or the design pose"},

    // Joint
    {"Joint.getType", Constant, "reads a field"},
    {"Joint.setHandlePos", Constant, "stores a vector"},
    {"Joint.getHandlePos", Constant, "reads a vector"},
    {"Joint.pickHandle", Constant, "one point against the handle"},
    {"Joint.pickHandleInRegion", Constant, "the handle against one rectangle"},

    // Cannon
    {"Cannon.aim", Constant, "one angle from the target, clamped to the cannon's range"},
    {"Cannon.fire", Linear,
     "one ragdoll, a cannon's at most every 0.2 s of play; a pass over the ragdolls alive, which the shots "
     "of one update pass add to until it ends (object cap)"},
    {"Cannon.fireObject", Linear, "places and pushes one object (a static body moves its geoms); one sound"},

    // Every class metatable
    {"*.__index", Constant, "lbl::ObjectIndex: a raw lookup in the metatable and its accessor table"},
    {"Object_MTP.__newindex", Linear,
     "lbl::ObjectNewIndex: no modifiers; an error naming the key (Lua string)"},
    {"Body_MTC.__newindex", Constant, "lbl::ObjectNewIndexConst: refused with an error"},
    {"*.__tostring", Constant, "pushes the class's name"},
    {"*.__gc", Constant, "lbl::Destroy: one by-value object's destructor (Object.new, Callback.new)"},
    {"Game_MTC.setBackground", Constant,
     "lbl::ConstMfn: a non-const method on a const object raises an error"},

    // Callback, the Lua layer's class
    {"Callback.new", Constant, "one object holding a function (and a self table) in its environment"},
    {"Callback_MT.__call", Constant,
     "one protected call of the held function; what it runs is counted by the hook"},
};

} // namespace

// The table has internal linkage, so this is the way to it from other files. The view owns
// nothing, but the array lives as long as the program, so a caller may keep the span, and its
// elements are const. Rows come in the order they are written, which is by library and class and
// not alphabetical (unpack stands before print), so a lookup has to walk them; a binary search by
// name would miss rows. A plain comparison is not enough for the shared entries either:
// "Body.__index" equals no row and is covered by "*.__index".
std::span<const NativeCallCost> nativeCallCosts() {
    // The span takes its length from the array's type, so no count is kept by hand and no row is
    // copied. This works while kNativeCallCosts is a real array: turned into a pointer, it would
    // carry no length and this line would no longer compile.
    return kNativeCallCosts;
}

} // namespace zd2
