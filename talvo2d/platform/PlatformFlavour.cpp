/*
 * Holds the atomic flag that CCAssert and TALVO_TRACE test, true until a host sets it.
 */
#include "platform/CCPlatformMacros.h"

#include <atomic>

namespace talvo2d {

static std::atomic<bool> s_pluginFlavour{true};

void setPluginFlavour(bool plugin) { s_pluginFlavour = plugin; }
bool isPluginFlavour() { return s_pluginFlavour; }

}  // namespace talvo2d
