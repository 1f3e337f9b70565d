#include "WallpaperStage.h"

#include "AVFoundation/AVCaptureSession.h"
#include "Foundation/EndSignals.h"
#include "FrameSink.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/ScriptPanic.h"
#include "QuartzCore/CADisplayLink.h"
#include "HostLog.h"
#include "HostOptions.h"
#include "ScreenWindow.h"
#include "MessageClient.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "WallpaperBundle.h"

#include <cmath>
#include <csignal>

namespace host {

// From here on, SIGTERM and SIGINT end the run the way its last frame does.
WallpaperStage::WallpaperStage(const WallpaperBundle& bundle)
    : m_bundle(bundle), m_signals(new sdk::EndSignals(NSRunLoop::mainRunLoop(), [this] { requestStop(); })) {}

WallpaperStage::~WallpaperStage() { freeAll(); }

SBFProceduralWallpaper* WallpaperStage::newest() const {
    for (auto it = m_wallpapers.rbegin(); it != m_wallpapers.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

void WallpaperStage::touchNewest() {
    m_touches.reset(new sdk::TouchInjector(newest()->view()));
    m_touches->setFixedTarget(newest()->view());
}

bool WallpaperStage::create() {
    const SBFProceduralWallpaperClass* chosen = m_bundle.wallpaperClass();
    SBFProceduralWallpaper* w = chosen->createWithFrame(UIScreen::mainScreen()->bounds());
    if (!w) return false;
    m_wallpapers.push_back(w);
    // The home screen hands a wallpaper the options of its class's preset.
    const NSArray presets = chosen->presetWallpaperOptions();
    if (!presets.empty() && presets[0].dictionaryValue()) w->setWallpaperOptions(*presets[0].dictionaryValue());
    w->view()->layoutSubviews();
    w->setAnimating(true);
    if (m_pHomeScreen) {
        m_pHomeScreen->wallpaperCreated(w);
        return true;
    }
    touchNewest();
    // What the hook library does once the device is unlocked.
    m_bundle.send(w, "startAnalytics");
    m_bundle.send(w, "startService");
    return true;
}

void WallpaperStage::free(size_t index) {
    if (index >= m_wallpapers.size() || !m_wallpapers[index]) {
        hostLog("no wallpaper %zu to free", index);
        return;
    }
    if (m_touches && m_wallpapers[index] == newest()) m_touches.reset();
    SBFProceduralWallpaper* gone = m_wallpapers[index];
    if (m_pHomeScreen) m_pHomeScreen->wallpaperFreed(gone);
    m_bundle.wallpaperClass()->destroy(gone);
    m_wallpapers[index] = nullptr;
    if (!m_pHomeScreen && !m_touches && newest()) touchNewest();
}

void WallpaperStage::freeAll() {
    m_touches.reset();
    for (size_t i = 0; i < m_wallpapers.size(); ++i)
        if (m_wallpapers[i]) free(i);
}

void WallpaperStage::perform(const Step& step, int presented) {
    // A step is the host handing the engine something outside any frame
    // (a message that starts or stops a package, a lock, a touch): a
    // package's unprotected script error it meets lands here, as on the
    // run loop's passes, and the run goes on with the next step.
    sdk::landScriptPanic([&] { performStep(step, presented); });
}

void WallpaperStage::performStep(const Step& step, int presented) {
    SBFProceduralWallpaper* w = newest();
    hostLog("scenario %s%s%s (%d frame(s) presented)", step.command.c_str(), step.word.empty() ? "" : " ",
            step.word.c_str(), presented);
    if (step.command == "create") {
        if (!create()) hostLog("the wallpaper could not be created");
    } else if (step.command == "free") {
        free(static_cast<size_t>(step.args[0]));
    } else if (step.command == "message") {
        sendChangeWallpaperMessage(step.word);
    } else if (step.command == "interrupt") {
        sdk::beginCaptureInterruption();
    } else if (step.command == "end-interruption") {
        sdk::endCaptureInterruption();
    } else if (step.command == "press-alert") {
        if (!sdk::pressAlertButton(static_cast<int>(step.args[0]))) hostLog("no alert on screen");
    } else if (m_pHomeScreen && m_pHomeScreen->perform(step)) {
    } else if (!w) {
        hostLog("no wallpaper for %s", step.command.c_str());
    } else if (step.command == "lock") {
        w->setAnimating(false);
    } else if (step.command == "unlock") {
        w->setAnimating(true);
    } else if (step.command == "update") {
        m_bundle.send(w, "startAnalytics");
        m_bundle.send(w, "startService");
    } else if (step.command == "layout") {
        w->view()->layoutSubviews();
    } else if (m_touches) {
        const std::vector<sdk::TouchPoint> p = {{1, CGPointMake(step.args[0], step.args[1])}};
        if (step.command == "touch-began") m_touches->began(p);
        if (step.command == "touch-moved") m_touches->moved(p);
        if (step.command == "touch-ended") m_touches->ended(p);
        if (step.command == "touch-cancelled") m_touches->cancelled(p);
    }
}

void WallpaperStage::requestStop() {
    m_bStopRequested = true;
    NSRunLoop::mainRunLoop()->stop();
}

void WallpaperStage::run(const Options& opt, FrameSink& sink, ScreenWindow* window, const Scenario& steps) {
    runUntilDone(opt, sink, window, steps);
    if (sdk::EndSignals::received()) {
        m_nEndSignal = sdk::EndSignals::received();
        // Said now, in case the close takes long; the run's last line says
        // it again ("ended by SIGTERM (exit code 143)", from endSignalName()).
        hostLog("%s received: the run ends as after its last frame", endSignalName());
    }
}

const char* WallpaperStage::endSignalName() const {
    return sdk::EndSignals::nameOf(m_nEndSignal);
}

void WallpaperStage::runUntilDone(const Options& opt, FrameSink& sink, ScreenWindow* window, const Scenario& steps) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    if (window) {
        // Window events between run-loop passes; the mouse is one finger.
        bool open = true;
        while (open && !m_bStopRequested && sink.presented() < opt.frames) {
            sdk::landScriptPanic([&] { open = window->pollEvents(m_pHomeScreen ? m_pHomeScreen->touches() : m_touches.get()); });
            loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 1.0 / 120);
        }
    } else if (opt.realTime) {
        // Scenario steps fall on the display refreshes counted from the
        // start by the clock; a refresh the loop was too busy for still
        // performs its steps, late, in order.
        CADisplayLink* link = nullptr;
        auto next = steps.begin();
        bool performing = false;
        if (!steps.empty()) {
            const double start = sdk::Clock::now();
            link = CADisplayLink::displayLinkWithAction([&, start](CADisplayLink* l) {
                // A step may run the run loop itself (a message waits there
                // for its reply), and the display link fires meanwhile: the
                // steps that fall due then wait until it returns. The step
                // is taken off the list before it runs, so each runs once.
                if (performing) return;
                performing = true;
                const long long refresh = std::llround((l->timestamp() - start) * CADisplayLink::kRefreshRate);
                while (next != steps.end() && next->first <= refresh) {
                    const Step& step = next->second;
                    ++next;
                    perform(step, sink.presented());
                }
                performing = false;
                // The frames were drawn before the last step: it has run now.
                if (next == steps.end() && sink.presented() >= opt.frames) loop->stop();
            });
            link->retain();
            link->addToRunLoopForMode(loop, NSDefaultRunLoopMode);
        }
        // As on the stepped clock, the run waits for its last step even
        // when its frames were drawn before (the sink stops the loop at
        // each frame from then on).
        do {
            loop->run();
        } while (!steps.empty() && next != steps.end() && !m_bStopRequested);
        if (link) {
            link->invalidate();
            link->release();
        }
    } else {
        // A stepped clock: one display refresh at a time, with a cap so
        // that a wallpaper that presents nothing still ends.
        const int lastStep = steps.empty() ? 0 : steps.rbegin()->first;
        for (int refresh = 0; !m_bStopRequested && (refresh <= lastStep ||
                                                     (sink.presented() < opt.frames && refresh < opt.frames * 4 + 60));
             ++refresh) {
            auto range = steps.equal_range(refresh);
            for (auto it = range.first; it != range.second; ++it) perform(it->second, sink.presented());
            loop->advanceBy(1.0 / 60);
            if (m_afterRefresh) m_afterRefresh();
        }
    }
}

}  // namespace host
