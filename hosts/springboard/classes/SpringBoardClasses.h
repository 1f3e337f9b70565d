#ifndef SPRINGBOARD_SPRINGBOARDCLASSES_H
#define SPRINGBOARD_SPRINGBOARDCLASSES_H

// Registers the home screen's classes with the runtime (once per
// process): the wallpaper controller and view, the lock-screen manager,
// its controller and view, and the icon page, with the methods through
// which the host drives them and which the hook library patches.
void registerSpringBoardClasses();

#endif
