#ifndef SDK_EAGL_GLSHADERCACHE_H
#define SDK_EAGL_GLSHADERCACHE_H

// Where the GL driver keeps the shaders it compiled. Left alone, the
// driver (Mesa) keeps them under the user's cache folder
// (~/.cache/mesa_shader_cache), bounded only by its own 1 GiB default that
// every program of the user shares; a package's blend and filter states
// each add files there, outside its data quota. A host puts the cache in
// its own folder instead, under the device's caches folder, with a size
// cap from talvo.shader_cache_limit (8 MiB; 0: no cache at all, every
// shader compiled at each start).
//
// The driver reads its environment when its display comes up: a host asks
// for this before anything brings EGL up (the first GL view, a
// window). What the user set in the environment for the cache
// (MESA_SHADER_CACHE_DIR, MESA_SHADER_CACHE_MAX_SIZE,
// MESA_SHADER_CACHE_DISABLE, or their older MESA_GLSL_CACHE_ names) wins:
// the host then leaves the cache wholly to it.

#include <string>

namespace sdk {

enum class ShaderCachePlace {
    HostFolder,   // the host's own folder, capped
    Off,          // no cache (the setting is 0)
    Environment,  // as the user's environment says
};

// The folder host's shader cache goes in: <device root>/Library/Caches/
// <host>/ShaderCache (the driver adds its own folder under it).
std::string shaderCacheFolder(const std::string& host);

// Places the driver's shader cache for this process (host names the
// folder: "SpringBoard", "TalvoPapers"), from the settings. *how says
// where, for the log. Call once, before EGL comes up, with no other
// thread reading the environment.
ShaderCachePlace placeShaderCache(const std::string& host, std::string* how = nullptr);

}  // namespace sdk

#endif
