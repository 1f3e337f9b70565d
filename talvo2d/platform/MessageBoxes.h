#ifndef TALVO2D_PLATFORM_MESSAGEBOXES_H
#define TALVO2D_PLATFORM_MESSAGEBOXES_H

// The alerts CCMessageBox puts up are the running package's: at most
// talvo2d.alert_limit are up at once (one more is refused: said on one log
// line, not again until one has gone), and they go with the package's
// stop. A text or title longer than talvo2d.alert_text_limit bytes is cut
// there (at a character's start) and shown with a mark past the cut.

#include "platform/CCPlatformMacros.h"

#include <cstddef>

NS_CC_BEGIN

// Takes every alert CCMessageBox put up off the screen, unanswered.
void dismissMessageBoxes();
// How many of them are still up.
size_t messageBoxesUp();

NS_CC_END

#endif
