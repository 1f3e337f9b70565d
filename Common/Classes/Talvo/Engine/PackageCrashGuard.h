#ifndef TALVO_ENGINE_PACKAGECRASHGUARD_H
#define TALVO_ENGINE_PACKAGECRASHGUARD_H

// What the home screen remembers of the package it plays, across its own
// ends. A package is downloaded: if one takes the home screen down (a
// crash, an abort, a watchdog's kill), the chosen wallpaper is still saved
// and the next start would play it again and go down again, for ever.
// So a marker naming the package is written before its start and taken
// away at its clean stop or the engine's clean end; a marker found at the
// next start names the package that was playing when the process went
// down. That package is set aside (recorded beside the marker) and not
// started at the home screen's starts until it is chosen again; the
// saved choice itself is left as the application wrote it.
//
// Both files live in the device root's owner-only state folder. Only the
// home screen's wallpaper view turns the guard on: the application's
// preview is another process, whose end says nothing of the home screen.

#include <string>

class PackageCrashGuard {
public:
    // Turns the guard on for this process.
    static void enable();

    // Package id is about to start: the marker names it from now on.
    static void starting(const std::string& id);
    // The package that played ended cleanly (its stop, or the engine's
    // end): the marker this process wrote goes. A marker another process
    // left is the start's to read, never removed here.
    static void ended();

    // At the home screen's start: a marker left behind sets its package
    // aside. Answers the package set aside ("" when none); *justNow is
    // set when that came from a marker found by this call.
    static std::string setAsideAtStart(bool* justNow = nullptr);
    // The application chose id again: it is no longer set aside.
    static void chosenAgain(const std::string& id);

    // The folder and the two files, under the current device root.
    static std::string stateFolder();
    static std::string markerPath();
    static std::string setAsidePath();
};

#endif
