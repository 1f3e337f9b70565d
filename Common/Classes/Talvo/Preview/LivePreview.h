#ifndef TALVO_PREVIEW_LIVEPREVIEW_H
#define TALVO_PREVIEW_LIVEPREVIEW_H

namespace talvopapers {

class ThumbnailViewController;

// The application's engine runs in its own flavour (no assertions, GL
// checks or debug lines), and a tap on a downloaded live item opens the
// live preview page for it. Called once at launch, before any page shows.
void installLivePreview(ThumbnailViewController* grid);

}  // namespace talvopapers

#endif
