#ifndef TALVO_PREVIEW_LIVEPREVIEW_H
#define TALVO_PREVIEW_LIVEPREVIEW_H

namespace talvopapers {

class ThumbnailViewController;

// The application's engine runs in its own flavour (no assertions, GL
// checks or debug lines), and a tap on a downloaded live item opens the
// live preview page for it. The preview keeps a marker of the package it
// plays, as the home screen does: the package that was previewed when the
// application last went down is named at the next launch, and a tap on it
// asks before its preview opens. Called once at launch, before any page
// shows.
void installLivePreview(ThumbnailViewController* grid);

}  // namespace talvopapers

#endif
