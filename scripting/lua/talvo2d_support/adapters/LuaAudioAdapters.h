#ifndef SCRIPTING_LUA_ADAPTERS_LUAAUDIOADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAAUDIOADAPTERS_H

// The audio facade as scripts see it. Its operations are safe for a
// script as they are: file names resolve through the engine's file
// search inside the package, bundle and writable roots (a name found
// nowhere else, or nil, is refused with a log line and plays nothing),
// volumes are clamped, and sound ids that name no playing source change
// nothing. The package's Lua class is the engine-side facade.

#include "SimpleAudioEngine.h"

#include "LuaTalvo2dSupport.h"

using TalvoAudio::SimpleAudioEngine;

// The shared facade lives for the process: a script that takes ownership
// of it (tolua.takeownership) must not have it freed by the collector.
// Facades a script made itself with new are freed as usual.
template <>
inline void talvo_lua_collect<SimpleAudioEngine>(SimpleAudioEngine* p)
{
    if (p != SimpleAudioEngine::sharedEngine()) delete p;
}

#endif
