/*
 * Checks how a Lua state is created, adopted, run and shut down, judging each step by globals,
 * recorded alerts and the height of the Lua stack. The fixture tests share the one state in
 * lbl::L, and several shut it down and initialize it again with a state or an allocator of their
 * own. Bytecode for the file and buffer tests is dumped by that same state, so refusal and
 * acceptance are tried on chunks it can really load. The allocation tests also share a byte
 * budget, and put the default allocator back when they finish.
 */
#include "support/core/lua_session.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <cstring>
#include <string>

namespace lbl_test {
using test::LuaTest;
using test::LuaSession;
namespace {

using StateTest = LuaTest;

// Declared ahead because the file-loading test needs it before its definition further down.
std::string compiledChunk(const char* source);

TEST_F(StateTest, RunStringReportsCompileAndRunFailuresDifferently) {
    int top = lua_gettop(lbl::L);

    EXPECT_FALSE(lbl::RunString("x = = 1"));
    EXPECT_TRUE(alerts().empty()) << "a compile error reaches no alert";
    EXPECT_EQ(lua_gettop(lbl::L), top);

    // Nothing clears the alerts in between, so the count of one below also depends on the compile
    // error having added none.
    EXPECT_FALSE(lbl::RunString("error('boom')"));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("boom"), std::string::npos);
    EXPECT_EQ(lua_gettop(lbl::L), top);

    EXPECT_TRUE(lbl::RunString("x = 41 + 1"));
    EXPECT_EQ(globalNumber("x"), 42);
    EXPECT_EQ(lua_gettop(lbl::L), top);
}

// An error raised with a value that is not a string still reaches the log as something a person can
// read, never as an empty line.
TEST_F(StateTest, NonStringErrorsAreDescribedReadably) {
    // Each chunk is paired with its whole alert text. Level 0 in error(42, 0) keeps Lua from
    // putting a position before the number. A __tostring that raises, or returns something other
    // than a string, falls back to naming the value's type.
    const std::pair<const char*, const char*> cases[] = {
        {"error({})", "error object is a table value"},
        {"error(nil)", "error object is nil"},
        {"error(false)", "error object is a boolean (false)"},
        {"error(print)", "error object is a function value"},
        {"error(42, 0)", "42"},
        {"error(setmetatable({}, { __tostring = function() return 'described' end }))", "described"},
        {"error(setmetatable({}, { __tostring = function() error('worse') end }))",
         "error object is a table value"},
        {"error(setmetatable({}, { __tostring = function() return {} end }))", "error object is a table value"},
        {"error(coroutine.create(function() end))", "error object is a thread value"},
    };
    for (const auto& [chunk, expected] : cases) {
        SCOPED_TRACE(chunk);
        alerts().clear();
        int top = lua_gettop(lbl::L);
        EXPECT_FALSE(lbl::RunString(chunk));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0], expected);
        EXPECT_EQ(lua_gettop(lbl::L), top);
    }
    // The same through GetError, which errors outside a handler are reported with.
    lua_newtable(lbl::L);
    // GetError reads the value on top of the stack and leaves it there, so the caller pops it.
    EXPECT_STREQ(lbl::GetError(), "error object is a table value");
    lua_pop(lbl::L, 1);
}

// os and io stay open, less what would let a script start a program or load native code.
TEST_F(StateTest, StandardLibrariesAreOpenWithoutProgramsOrNativeCode) {
    run("assert(table.insert and string.format and math.floor and os.time and io.write and package.path "
        "and debug.traceback and os.getenv and io.open and require)");
    run("assert(os.execute == nil and io.popen == nil and package.loadlib == nil)");
    // Lua 5.1 normally has four searchers: preload, Lua files, C libraries and all-in-one C
    // libraries. Both slots are checked besides the length, because # is not reliable on a table
    // with holes.
    run("assert(#package.loaders == 2 and package.loaders[1] and package.loaders[2])");
    // A C module is found by none of the remaining searchers, whatever package.cpath says.
    run("package.cpath = '/usr/lib/x86_64-linux-gnu/lua/5.1/?.so;./?.so'");
    // A plain name would go to the C library searcher; a dotted one such as socket.core would also
    // be sought in a library for its root, socket.
    EXPECT_NE(errorOf("require 'lpeg'").find("module 'lpeg' not found"), std::string::npos);
    EXPECT_NE(errorOf("require 'socket.core'").find("not found"), std::string::npos);
}

// loadfile and dofile: text from any file; a precompiled chunk only from the resource directory;
// never standard input, never a FIFO or a device.
TEST_F(StateTest, LoadfileAndDofileTakeBytecodeOnlyFromTheResourceDirectory) {
    const char* output = std::getenv("ZD_TEST_OUTPUT_DIR");
    const std::string dir = std::string(output ? output : "/tmp") + "/lbl_loadfile";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the path is returned.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    };
    // The text adds 1 to ran and the compiled chunk adds 10, so the total tells which of them ran.
    // The leading #! line is not Lua and has to be skipped by the loader.
    const std::string text = write("text.lua", "#!/usr/bin/lua\nran = (ran or 0) + 1; return 'text', 2");
    const std::string chunk = write("chunk.luc", compiledChunk("ran = (ran or 0) + 10"));
    lua_pushstring(lbl::L, text.c_str());
    lua_setglobal(lbl::L, "textFile");
    lua_pushstring(lbl::L, chunk.c_str());
    lua_setglobal(lbl::L, "chunkFile");

    // loadfile only compiles; the call to f adds the first 1 to ran and the dofile below adds the
    // second, giving 2.
    run("local f = assert(loadfile(textFile)); local a, b = f(); assert(a == 'text' and b == 2)");
    run("local a, b = dofile(textFile); assert(a == 'text' and b == 2)");
    EXPECT_EQ(globalNumber("ran"), 2);
    // f and e are globals because the next run is a separate chunk. loadfile returns nil and a
    // message, whereas dofile raises, hence errorOf for it.
    run("f, e = loadfile(chunkFile)");
    run("assert(f == nil and e:find('resource directory'), tostring(e))");
    EXPECT_NE(errorOf("dofile(chunkFile)").find("resource directory"), std::string::npos);
    EXPECT_EQ(globalNumber("ran"), 2) << "the precompiled chunk never ran";

    run("f, e = loadfile(); assert(f == nil and e:find('file name'))");
    EXPECT_NE(errorOf("dofile()").find("file name"), std::string::npos);
    // A FIFO left by an earlier run is as good as a new one, so EEXIST passes. Opening it for
    // reading with no writer would block the test.
    ASSERT_EQ(mkfifo((dir + "/fifo.lua").c_str(), 0600) == 0 || errno == EEXIST, true);
    for (const std::string& path : {dir + "/fifo.lua", std::string("/dev/zero"), dir}) {
        lua_pushstring(lbl::L, path.c_str());
        lua_setglobal(lbl::L, "odd");
        run("f, e = loadfile(odd); assert(f == nil and e:find('not a regular file'), tostring(e))");
    }
    run("f, e = loadfile('/no/such/file.lua'); assert(f == nil and e:find('/no/such/file.lua'))");
}

TEST_F(StateTest, RunBufferNamesTheChunkAndKeepsEmbeddedZeros) {
    // The doubled backslash leaves the escape to Lua, which turns it into one zero byte in s. The
    // size less one drops the C terminator.
    const char text[] = "s = 'a\\0b'\nerror('late')";
    EXPECT_FALSE(lbl::RunBuffer(text, sizeof text - 1, "=level.lua"));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "level.lua:2: late");
    EXPECT_EQ(globalString("s"), std::string("a\0b", 3));
}

/// A precompiled chunk of this very Lua build, made by string.dump.
std::string compiledChunk(const char* source) {
    // The source sits in a long bracket, so it must not contain two closing square brackets in a
    // row. It is compiled but not run.
    std::string text = std::string("chunk = string.dump(loadstring([[") + source + "]]))";
    EXPECT_TRUE(lbl::RunString(text.c_str()));
    lua_getglobal(lbl::L, "chunk");
    size_t length = 0;
    const char* bytes = lua_tolstring(lbl::L, -1, &length);
    // Copied by length, since bytecode holds zeros, and before the pop, since the bytes belong to
    // Lua.
    std::string chunk(bytes, length);
    lua_pop(lbl::L, 1);
    return chunk;
}

TEST_F(StateTest, PrecompiledChunksRunOnlyWhenAllowed) {
    std::string chunk = compiledChunk("ran = (ran or 0) + 1");
    ASSERT_EQ(chunk[0], '\033');
    int top = lua_gettop(lbl::L);

    EXPECT_FALSE(lbl::RunBuffer(chunk.data(), chunk.size(), "memory"));
    EXPECT_EQ(lua_gettop(lbl::L), top);
    EXPECT_TRUE(lbl::RunBuffer(chunk.data(), chunk.size(), "resource", lbl::ChunkMode::TextOrBinary));
    // One, not two: the refused run left no trace.
    EXPECT_EQ(globalNumber("ran"), 1);

    // Scripts cannot slip bytecode past the check through the loaders of the base library either.
    lua_pushlstring(lbl::L, chunk.data(), chunk.size());
    lua_setglobal(lbl::L, "bytes");
    // Both readers share i. The first gives the bytes at i = 1 and ends at i = 2, so the second
    // gives its text at i = 3. A loader that refused after the first piece, without reading to the
    // end, would shift the count and f4 would not return 6.
    run("f1, e1 = loadstring(bytes)\n"
        "local i = 0\n"
        "f2, e2 = load(function() i = i + 1; if i == 1 then return bytes end end)\n"
        "f3 = loadstring('return 5')\n"
        "f4 = load(function() i = i + 1; if i == 3 then return 'return 6' end end)");
    run("assert(f1 == nil and f2 == nil and e1 == e2 and f3() == 5 and f4() == 6, tostring(e1))");
    EXPECT_EQ(globalNumber("ran"), 1);
}

TEST_F(StateTest, PrecompiledChunkFileFromLuac) {
    const char* source = std::getenv("ZD_TEST_OUTPUT_DIR");
    std::string dir = source ? source : "/tmp";
    std::string lua = dir + "/lbl_luac_input.lua";
    std::string out = dir + "/lbl_luac_output.luac";
    FILE* file = std::fopen(lua.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("fromLuac = 'yes'\n", file);
    std::fclose(file);
    if (std::system(("luac5.1 -o '" + out + "' '" + lua + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "luac5.1 is not installed";
    file = std::fopen(out.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string chunk;
    char buffer[4096];
    size_t n;
    // Appended by the count read, as the compiled file may hold zeros.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        chunk.append(buffer, n);
    std::fclose(file);
    EXPECT_TRUE(lbl::RunBuffer(chunk.data(), chunk.size(), "=luac", lbl::ChunkMode::TextOrBinary))
        << alertText();
    EXPECT_EQ(globalString("fromLuac"), "yes");
}

TEST_F(StateTest, SetLuaObjectStoresGlobalsAndDottedFields) {
    lua_pushnumber(lbl::L, 5);
    lbl::SetLuaObject("plain");
    EXPECT_EQ(globalNumber("plain"), 5);

    run("a = { b = {} }");
    // Taken before the push, so an equal height afterwards means SetLuaObject consumed the value,
    // on failure as well as on success.
    int top = lua_gettop(lbl::L);
    lua_pushstring(lbl::L, "deep");
    lbl::SetLuaObject("a.b.c");
    EXPECT_EQ(lua_gettop(lbl::L), top);
    run("assert(a.b.c == 'deep')");
    EXPECT_TRUE(alerts().empty()) << alertText();

    lua_pushstring(lbl::L, "lost");
    lbl::SetLuaObject("a.missing.c");
    EXPECT_EQ(lua_gettop(lbl::L), top);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Base object is nil.");
}

TEST_F(StateTest, SetLuaObjectOnANonTableBaseAlertsInsteadOfEndingTheProcess) {
    // Setting a field on a number raises a Lua error, and one raised outside a protected call
    // makes Lua end the process.
    run("n = 3");
    int top = lua_gettop(lbl::L);
    lua_pushnumber(lbl::L, 1);
    lbl::SetLuaObject("n.field");
    EXPECT_EQ(lua_gettop(lbl::L), top);
    EXPECT_EQ(alerts().size(), 1u);

    lua_pushnumber(lbl::L, 1);
    lbl::SetLuaObject("1 +.x"); // a base that does not compile
    EXPECT_EQ(lua_gettop(lbl::L), top);
    EXPECT_EQ(alerts().size(), 2u);
}

TEST_F(StateTest, SecondInitializeStartsOver) {
    run("survivor = 1");
    lua_State* first = lbl::L;
    ASSERT_TRUE(lbl::Initialize(nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(lbl::L, nullptr);
    // The old and new pointers are not compared, since a new state may land at the same address.
    // The lost global shows the fresh start.
    run("assert(survivor == nil and Callback ~= nil)");
    (void)first;
}

TEST_F(StateTest, AnAdoptedStateIsNeverClosed) {
    lbl::Shutdown();
    lua_State* outside = luaL_newstate();
    luaL_openlibs(outside);
    ASSERT_TRUE(lbl::Initialize(outside, &recordAlert, nullptr, nullptr));
    EXPECT_EQ(lbl::L, outside);
    EXPECT_TRUE(lbl::g_bLuaExt);
    run("c = Callback.new(function(t) t.seen = true end)");

    lbl::Shutdown();
    EXPECT_EQ(lbl::L, outside) << "Shutdown leaves an adopted state alone";
    // Initialize again: the adopted state is given up, not closed, and stays usable by its owner.
    ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, nullptr, nullptr));
    EXPECT_NE(lbl::L, outside);
    // Running code here shows the state is still open; its owner then closes it, which must happen
    // just once.
    EXPECT_EQ(luaL_dostring(outside, "x = 1 + 1"), 0);
    lua_close(outside);
}

// The allocation hooks serve every block of the created state; when they fail, Lua reports a memory
// error and the state stays usable.
size_t g_allocBudget = 0;
// Counts blocks granted, not bytes.
size_t g_allocated = 0;
// The budget only shrinks, as freeing gives nothing back. From 100 bytes, a block of 60 leaves 40,
// and a second of 60 gets null even if the first was freed.
void* budgetAlloc(size_t size) {
    if (size > g_allocBudget)
        return nullptr;
    g_allocBudget -= size;
    ++g_allocated;
    return lbl::DefAlloc(size);
}

TEST_F(StateTest, AllocationFailureBecomesALuaMemoryError) {
    lbl::Shutdown();
    g_allocBudget = 1u << 20;
    g_allocated = 0;
    ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, &budgetAlloc, &lbl::DefFree));
    EXPECT_GT(g_allocated, 0u);
    int top = lua_gettop(lbl::L);
    // Ten million numbers of at least 8 bytes each need 80 million bytes, far beyond the budget of
    // about one million.
    EXPECT_FALSE(lbl::RunString("local t = {} for i = 1, 1e7 do t[i] = i end"));
    EXPECT_EQ(lua_gettop(lbl::L), top);
    // Freed blocks do not refill the budget, so it is raised by hand before the collection and the
    // next run.
    g_allocBudget = 1u << 24;
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    EXPECT_TRUE(lbl::RunString("ok = 1"));
    lbl::Shutdown();
    // pfnAlloc is a global that outlasts this test, so the default goes back in.
    lbl::pfnAlloc = &lbl::DefAlloc;
}

TEST_F(StateTest, StateCreationFailureIsAlerted) {
    lbl::Shutdown();
    // With nothing to spend, the very first block is refused and no state comes into being.
    g_allocBudget = 0;
    EXPECT_FALSE(lbl::Initialize(nullptr, &recordAlert, &budgetAlloc, nullptr));
    EXPECT_EQ(lbl::L, nullptr);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back(), "Unable to create lua state!");
    lbl::pfnAlloc = &lbl::DefAlloc;
}

TEST(DefAllocTest, GivesNullInsteadOfThrowing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports oversized allocations itself";
#else
    // Half the range of size_t is more than an allocator can supply, so this takes the failure
    // path.
    EXPECT_EQ(lbl::DefAlloc(static_cast<size_t>(-1) / 2), nullptr);
    void* block = lbl::DefAlloc(16);
    EXPECT_NE(block, nullptr);
    lbl::DefFree(block);
#endif
}

TEST_F(StateTest, GetErrorGivesTheMessageOfAFailedCall) {
    // Level 0 keeps the chunk name and line out of the message. The failed call leaves it on the
    // stack, where GetError finds it.
    ASSERT_EQ(luaL_loadstring(lbl::L, "error('bad thing', 0)"), 0);
    ASSERT_NE(lua_pcall(lbl::L, 0, 0, 0), 0);
    EXPECT_EQ(std::string(lbl::GetError()), "bad thing");
    lua_pop(lbl::L, 1);
}

} // namespace
} // namespace lbl_test
