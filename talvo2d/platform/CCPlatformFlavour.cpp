/*
 * Holds one process-wide atomic flag, true until CCSetPluginFlavour stores another value.
 */
#include "platform/CCPlatformMacros.h"

#include <atomic>

namespace talvo2d {

static std::atomic<bool> s_pluginFlavour{true};

void CCSetPluginFlavour(bool plugin) { s_pluginFlavour = plugin; }
bool CCIsPluginFlavour() { return s_pluginFlavour; }

}  // namespace talvo2d
