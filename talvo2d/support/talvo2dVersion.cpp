/*
 * Supplies the engine's version as a constant text that stays valid for the whole run.
 */
#include "support/talvo2dVersion.h"

NS_CC_BEGIN

const char* talvo2dVersion() { return "2.1.4"; }

NS_CC_END
