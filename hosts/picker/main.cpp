// The process that shows the photo wallpaper picker, in small: its picker
// class answers the action sheet that follows the choice of a still image
// (the button index it takes is logged), and with --hooks DIR the hook
// libraries whose filters name the picker are loaded first. Each argument
// is a button index pressed on the sheet, in order.
#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "Substrate/SubstrateLoader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class PLWallpaperImageViewController : public NSObject {
public:
    const char* className() const override { return "PLWallpaperImageViewController"; }
};

class UIActionSheet : public NSObject {
public:
    const char* className() const override { return "UIActionSheet"; }
};

void actionSheetClickedButtonAtIndex(id, SEL, id, int buttonIndex) {
    NSLog("picker: the picker takes button %d", buttonIndex);
}

void registerPickerClasses() {
    Class picker = objc_allocateClassPair(objc_getClass("NSObject"), "PLWallpaperImageViewController", 0);
    objc::addMethod(picker, "actionSheet:clickedButtonAtIndex:", &actionSheetClickedButtonAtIndex);
    objc_registerClassPair(picker);
    objc_registerClassPair(objc_allocateClassPair(objc_getClass("NSObject"), "UIActionSheet", 0));
}

// The sheet that follows the choice of a still image has four buttons,
// 0 to 3; -1 is the index the platform hands over when the sheet goes
// away without one.
constexpr int kSheetButtons = 4;
constexpr int kNoButton = -1;

bool parseIndex(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < -2147483647L - 1 || v > 2147483647L) return false;
    *out = static_cast<int>(v);
    return true;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "picker: %s\nusage: picker [--hooks DIR] BUTTON...\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string hooks;
    std::vector<int> buttons;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int index = 0;
        if (a == "--help" || a == "-h") {
            std::printf("usage: picker [--hooks DIR] BUTTON...\n"
                        "  presses the action sheet's buttons by index (0 to 3, -1 for none), in order, and logs the\n"
                        "  index the picker takes\n"
                        "  --hooks DIR  load the hook libraries of DIR whose filters name the picker\n");
            return 0;
        } else if (a == "--hooks" && i + 1 < argc) {
            hooks = argv[++i];
            struct stat st;
            if (stat(hooks.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return refuse("--hooks: no folder " + hooks);
        } else if (a == "--hooks") {
            return refuse("--hooks needs a value");
        } else if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            return refuse("unknown option '" + a + "'");
        } else if (!parseIndex(argv[i], &index)) {
            return refuse("'" + a + "' is not a button index");
        } else if (index != kNoButton && (index < 0 || index >= kSheetButtons)) {
            return refuse("the sheet has no button " + a + " (its buttons are 0 to " + std::to_string(kSheetButtons - 1) +
                          ", and -1 is none)");
        } else {
            buttons.push_back(index);
        }
    }
    if (sdk::Settings::refuseMissingNamedFiles("picker")) return 2;
    if (buttons.empty()) {
        std::fprintf(stderr, "picker: no button index given\nusage: picker [--hooks DIR] BUTTON...\n");
        return 2;
    }
    registerPickerClasses();
    if (!hooks.empty())
        sdk::loadHookLibraries(hooks, sdk::HookHost{{"com.apple.Preferences", "com.apple.PhotoLibrary"}, "Preferences"});
    PLWallpaperImageViewController* picker = new PLWallpaperImageViewController();
    UIActionSheet* sheet = new UIActionSheet();
    for (int index : buttons) {
        NSLog("picker: button %d pressed", index);
        objc_msgSend(picker, "actionSheet:clickedButtonAtIndex:", static_cast<id>(sheet), index);
    }
    sheet->release();
    picker->release();
    return 0;
}
