/*
 * Creates the tagged userdata blocks that carry native objects into Lua and gets the objects back
 * out of them. MarshalOut leaves the tag null, so MarshalIn rejects the block until its creator
 * has built the payload and set the header.
 */
#include "core/lua/object.h"

#include <cstring>

namespace lbl {

void* MarshalOut(lua_State* state, size_t size, const char* metaName) {
    void* block = lua_newuserdata(state, size);
    std::memset(block, 0, size < kPayloadOffset ? size : kPayloadOffset);
    if (size >= kPayloadOffset)
        HeaderOf(block)->kind = kDestroyed;
    luaL_getmetatable(state, metaName);
    lua_setmetatable(state, -2);
    return block;
}

// A null tag goes straight to the type error; compared with the headers, it would match blocks
// that are still unfinished.
void* MarshalIn(lua_State* state, int index, const char* typeName, const char* tag, bool allowConst) {
    // Light userdata and foreign blocks smaller than a header never get their memory read.
    if (tag && lua_type(state, index) == LUA_TUSERDATA && lua_objlen(state, index) >= kPayloadOffset) {
        void* block = lua_touserdata(state, index);
        ObjectHeader* header = HeaderOf(block);
        if (header->tag == tag) {
            switch (header->kind) {
            case kPointer:
                return *static_cast<void**>(PayloadOf(block));
            case kConstPointer:
                if (!allowConst)
                    luaL_error(state, "Cannon pass const %s as %s.", typeName, typeName);
                return *static_cast<void**>(PayloadOf(block));
            case kValue:
                return PayloadOf(block);
            default:
                // A destroyed object yields null instead of an error, leaving the caller to
                // decide.
                return nullptr;
            }
        }
    }
    luaL_typerror(state, index, typeName);
    return nullptr;
}

void* GetObjectPtr(lua_State* state, int index) {
    return lua_touserdata(state, index);
}

int ToString(lua_State* state, const char* text) {
    lua_pushstring(state, text ? text : "");
    return 1;
}

void NullObject(lua_State* state, int index, const char* typeName) {
    // The message stays on the stack so that its text remains valid while luaL_argerror builds the
    // error from it.
    lua_pushfstring(state, "%s is null", typeName ? typeName : "object");
    luaL_argerror(state, index, lua_tostring(state, -1));
    __builtin_unreachable(); // luaL_argerror never returns: it throws
}

} // namespace lbl
