#ifndef TALVO_PREVIEW_PREAPP2DDELEGATE_H
#define TALVO_PREVIEW_PREAPP2DDELEGATE_H

#include "App2DDelegate.h"

// The application's engine application for the live preview. It is the
// plug-in's engine application with the frame statistics off: a package
// starts the same way, in an interpreter of its own, confined to its own
// folders, the shared scripts and its data folder, under the same
// budgets, because the previewed package is downloaded input just as the
// one on the home screen is. One per process, made by the first preview
// view and kept to the end.
class PreApp2DDelegate : public App2DDelegate {
public:
    PreApp2DDelegate();
    ~PreApp2DDelegate() override;

    bool applicationDidFinishLaunching() override;
};

#endif
