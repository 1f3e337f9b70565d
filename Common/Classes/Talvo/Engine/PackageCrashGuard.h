#ifndef TALVO_ENGINE_PACKAGECRASHGUARD_H
#define TALVO_ENGINE_PACKAGECRASHGUARD_H

// What the home screen remembers of the packages it plays, across its own
// ends. A package is downloaded: if one takes the home screen down (a
// crash, an abort, a watchdog's kill, the host ending itself on a call
// stuck in C), the chosen wallpaper is still saved and the next start
// would play it again and go down again, for ever. So a marker names the
// package whose code or data the host is working on, at every moment:
// while its configuration is tried (read, decrypted, its references
// checked), while it starts, plays its frames and stops, up to the end of
// its stop's object collection; it goes when no package is worked on. A
// marker found at the next start names the package that was worked on
// when the process went down. That package is set aside (listed beside
// the marker) and not started at the home screen's starts until it is
// chosen again; every package that brought the host down stays listed,
// and the saved choice itself is left as the application wrote it. The
// default package is the system's own and is never set aside: a marker
// naming it is removed and said so.
//
// The files live in the device root's owner-only state folder. The home
// screen's wallpaper view turns the guard on for the home screen. The
// catalogue application's preview plays downloaded packages too, in a
// process of its own whose end says nothing of the home screen: it turns
// the guard on with files of its own (enableForPreview), and a package
// that took the application down while it was previewed is not previewed
// again until the user asks for it once more.

#include <string>
#include <vector>

class PackageCrashGuard {
public:
    // Turns the guard on for this process: the home screen's.
    static void enable();
    // Turns it on for the application's preview, with its own marker and
    // list (previewMarkerPath, previewSetAsidePath).
    static void enableForPreview();

    // The host works on package id from now on (its trial, start, frames
    // or stop): the marker names it. Unchanged when it names it already.
    static void working(const std::string& id);
    // No package is worked on any more (a stop is over, to the end of its
    // collection; the engine ended cleanly): the marker this process wrote
    // goes. A marker another process left is the start's to read, never
    // removed here.
    static void ended();
    // The package the marker this process wrote names now ("" when none).
    static const std::string& named();

    // Names id while it lasts (the trial of a configuration), then the
    // package named before it again, or none.
    class Working {
    public:
        explicit Working(const std::string& id);
        ~Working();
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        std::string m_before;
    };

    // At the home screen's start: a marker left behind sets its package
    // aside (unless it is the default package). Answers every package set
    // aside; *justNow is the one this call set aside ("" when none).
    static std::vector<std::string> setAsideAtStart(std::string* justNow = nullptr);
    // The application chose id again: it is no longer set aside.
    static void chosenAgain(const std::string& id);
    // Whether id is set aside now (the default package never is).
    static bool isSetAside(const std::string& id);

    // The folder and the two files of this process's guard, under the
    // current device root; the home screen's unless it is on for the
    // preview.
    static std::string stateFolder();
    static std::string markerPath();
    static std::string setAsidePath();
    // The preview's two files.
    static std::string previewMarkerPath();
    static std::string previewSetAsidePath();

    // Packages the list keeps at most (the oldest go first).
    static const size_t kMostSetAside = 1024;
};

#endif
