#include "EAGL/GLShaderCache.h"

#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <cstdint>
#include <cstdlib>

namespace sdk {

namespace {

// The variables the driver reads for its cache; one the user set means
// the cache is the user's choice.
const char* const kCacheVariables[] = {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_MAX_SIZE",
                                       "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DIR",
                                       "MESA_GLSL_CACHE_MAX_SIZE", "MESA_GLSL_CACHE_DISABLE"};

}  // namespace

std::string shaderCacheFolder(const std::string& host) {
    const std::vector<std::string> caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
    return (caches.empty() ? NSHomeDirectory() + "/Library/Caches" : caches.front()) + "/" + host + "/ShaderCache";
}

ShaderCachePlace placeShaderCache(const std::string& host, std::string* how) {
    for (const char* name : kCacheVariables) {
        if (std::getenv(name)) {
            if (how) *how = std::string("the GL shader cache is as the environment says (") + name + " is set)";
            return ShaderCachePlace::Environment;
        }
    }
    const uint64_t limit = Settings::shared().wholeNumberForKey("talvo.shader_cache_limit");
    if (limit == 0) {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        if (how) *how = "the GL shader cache is off (talvo.shader_cache_limit is 0)";
        return ShaderCachePlace::Off;
    }
    const std::string folder = shaderCacheFolder(host);
    createDirectories(folder, 0700);
    setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
    // In kilobytes: a figure without a unit is taken as gigabytes. At
    // least one, so that a cap under a kilobyte is not read as none.
    const uint64_t kilobytes = limit / 1024 > 0 ? limit / 1024 : 1;
    setenv("MESA_SHADER_CACHE_MAX_SIZE", (std::to_string(kilobytes) + "K").c_str(), 1);
    if (how) *how = "the GL shader cache is in " + folder + ", at most " + std::to_string(kilobytes) + " KiB";
    return ShaderCachePlace::HostFolder;
}

}  // namespace sdk
