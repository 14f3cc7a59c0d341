#pragma once
// The Lua binding layer in one include: the state and running chunks, exports, marshal hooks, exported
// class templates, call adapters, tables and callbacks, the script limits and the level sandbox.

#include "core/lua/callback.h"
#include "core/lua/caller.h"
#include "core/lua/class.h"
#include "core/lua/export.h"
#include "core/lua/limits.h"
#include "core/lua/marshal.h"
#include "core/lua/object.h"
#include "core/lua/object_index.h"
#include "core/lua/sandbox.h"
#include "core/lua/state.h"
#include "core/lua/table.h"
