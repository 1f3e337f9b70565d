// The photo wallpaper picker's hook library: when a still image has been
// picked, the first two buttons of the picker's action sheet act as its
// third. No state, no user interface, no threads.
#include "ObjCRuntime/ObjCRuntime.h"
#include "Substrate/Substrate.h"

namespace TalvoPrefTweak {

namespace {

IMP orig_actionSheetClickedButtonAtIndex = nullptr;

void actionSheetClickedButtonAtIndex(id self, SEL cmd, id actionSheet, int buttonIndex) {
    const int index = buttonIndex == 0 || buttonIndex == 1 ? 2 : buttonIndex;
    objc_callIMP(orig_actionSheetClickedButtonAtIndex, self, cmd, actionSheet, index);
}

// Without the picker's class in the process the picker stays as it is.
__attribute__((constructor)) void installHooks() {
    Class picker = objc_getClass("PLWallpaperImageViewController");
    if (!picker) return;
    MSHookMessageEx(picker, "actionSheet:clickedButtonAtIndex:", reinterpret_cast<IMP>(&actionSheetClickedButtonAtIndex),
                    &orig_actionSheetClickedButtonAtIndex);
}

}  // namespace

}  // namespace TalvoPrefTweak
