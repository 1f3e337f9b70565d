/*
 * Runs a capture session: one camera source feeds frameArrived, which serves the preview layers
 * and then the outputs. Changes to inputs and outputs go through connectOutputs, which keeps the
 * connections in step with the camera. m_bRunning and m_pCamera are separate states, since a
 * session can run without a picture. Changes of running and interrupted go to key-value observers,
 * and a host can interrupt all live sessions at once. Code called along the way may let the
 * session go, so it retains itself around such calls.
 */
#include "AVFoundation/AVCaptureSession.h"

#include "AVFoundation/AVCaptureConnection.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/AVCaptureDeviceInput.h"
#include "AVFoundation/AVCaptureOutput.h"
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"

#include <algorithm>

const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
const char* const AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";

namespace {

struct PresetSize {
    const char* const* name;
    int width;
    int height;
};
// The picture size a preset asks a capture device for.
const PresetSize kPresets[] = {
    {&AVCaptureSessionPresetHigh, 1280, 720},      {&AVCaptureSessionPresetMedium, 480, 360},
    {&AVCaptureSessionPresetLow, 192, 144},        {&AVCaptureSessionPreset640x480, 640, 480},
    {&AVCaptureSessionPreset1280x720, 1280, 720},
};

// Null for an unknown name, which is the test canSetSessionPreset relies on.
const PresetSize* presetNamed(const std::string& name) {
    for (const PresetSize& p : kPresets)
        if (name == *p.name) return &p;
    return nullptr;
}

// Every session alive, for the interruptions a host causes. Main thread.
std::vector<AVCaptureSession*>& liveSessions() {
    // Bare pointers, not retained: the constructor adds a session and the destructor takes it out.
    static std::vector<AVCaptureSession*> sessions;
    return sessions;
}

const char* const kRunningKey = "running";
const char* const kInterruptedKey = "interrupted";

}  // namespace

AVCaptureSession::AVCaptureSession() : m_sPreset(AVCaptureSessionPresetHigh) { liveSessions().push_back(this); }

AVCaptureSession::~AVCaptureSession() {
    std::vector<AVCaptureSession*>& live = liveSessions();
    // Taken out first, so that code called further down cannot reach a half-destroyed session
    // through the list.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The camera's callback holds a bare this, so the source is stopped before the things it
    // serves are let go.
    stopCamera();
    for (AVCaptureOutput* o : m_outputs) {
        // The output is told once it has neither connection nor session, so sessionChanged sees
        // the final state. The release comes last because it may free the output. removeOutput
        // keeps the same order.
        o->setConnection(nullptr);
        o->setSession(nullptr);
        o->sessionChanged();
        o->release();
    }
    for (AVCaptureInput* i : m_inputs) i->release();
    // Layers hold their session, so none is left here; should one be,
    // it must not point at a freed session.
    for (AVCaptureVideoPreviewLayer* l : m_previewLayers) l->sessionWentAway();
}

bool AVCaptureSession::canSetSessionPreset(const std::string& preset) const { return presetNamed(preset) != nullptr; }

void AVCaptureSession::setSessionPreset(const std::string& preset) {
    if (!canSetSessionPreset(preset)) {
        NSLog("AVCaptureSession: the preset \"%s\" is not known; the preset stays %s", preset.c_str(),
              m_sPreset.c_str());
        return;
    }
    // Without this test, setting the same preset again would restart a running camera for nothing.
    if (preset == m_sPreset) return;
    m_sPreset = preset;
    // A running camera takes the new size from its next start.
    if (m_pCamera) {
        // m_bRunning is left alone, so observers hear of no stop and start. If the restart fails
        // the session still counts as running, and startRunning then returns at once; stopRunning
        // has to come first.
        stopCamera();
        if (!startCamera())
            NSLog("AVCaptureSession: the camera could not be started again; the session runs without a picture");
    }
}

AVCaptureDeviceInput* AVCaptureSession::cameraInput() const {
    for (AVCaptureInput* i : m_inputs)
        if (AVCaptureDeviceInput* d = dynamic_cast<AVCaptureDeviceInput*>(i)) return d;
    return nullptr;
}

bool AVCaptureSession::canAddInput(AVCaptureInput* input) const {
    if (!input || std::find(m_inputs.begin(), m_inputs.end(), input) != m_inputs.end()) return false;
    // At most one device input is let in; an input of another kind does not count against that.
    return !(dynamic_cast<AVCaptureDeviceInput*>(input) && cameraInput());
}

void AVCaptureSession::addInput(AVCaptureInput* input) {
    if (!canAddInput(input)) {
        NSLog("AVCaptureSession: cannot add the input %s", input ? input->className() : "(null)");
        return;
    }
    input->retain();
    m_inputs.push_back(input);
    // Connected before the camera starts, because frameArrived passes over an output that has no
    // connection.
    connectOutputs();
    // A session that is running without a camera picks one up here. A failure leaves it running,
    // unlike in startRunning.
    if (m_bRunning && !m_pCamera && !startCamera())
        NSLog("AVCaptureSession: the camera could not be started; the session runs without a picture");
}

void AVCaptureSession::removeInput(AVCaptureInput* input) {
    auto it = std::find(m_inputs.begin(), m_inputs.end(), input);
    if (it == m_inputs.end()) return;
    // Erased first, so that cameraInput() answers for what is left. The release waits until the
    // end: the old connections point at this input without retaining it until connectOutputs has
    // replaced them.
    m_inputs.erase(it);
    // m_bRunning stays as it is, so a device input added later starts its camera at once.
    if (!cameraInput()) stopCamera();
    connectOutputs();
    input->release();
}

bool AVCaptureSession::canAddOutput(AVCaptureOutput* output) const {
    // A set session pointer covers both refusals: the output is already here, or it belongs to
    // another session.
    return output && !output->session();
}

void AVCaptureSession::addOutput(AVCaptureOutput* output) {
    if (!canAddOutput(output)) {
        NSLog("AVCaptureSession: cannot add the output %s", output ? output->className() : "(null)");
        return;
    }
    output->retain();
    m_outputs.push_back(output);
    // Set before connectOutputs, whose sessionChanged call should find the output in its new
    // session.
    output->setSession(this);
    connectOutputs();
}

void AVCaptureSession::removeOutput(AVCaptureOutput* output) {
    auto it = std::find(m_outputs.begin(), m_outputs.end(), output);
    if (it == m_outputs.end()) return;
    m_outputs.erase(it);
    output->setConnection(nullptr);
    output->setSession(nullptr);
    output->sessionChanged();
    output->release();
}

void AVCaptureSession::connectOutputs() {
    AVCaptureDeviceInput* camera = cameraInput();
    for (AVCaptureOutput* o : m_outputs) {
        const std::vector<AVCaptureConnection*>& now = o->connections();
        AVCaptureInput* connected = now.empty() ? nullptr : now.front()->input();
        // An output already joined to this camera keeps its connection, and with it the setEnabled
        // state. With no camera and no connection both sides are null and nothing changes.
        if (connected != camera) {
            if (camera) {
                AVCaptureConnection* c = new AVCaptureConnection(camera, o);
                o->setConnection(c);
                // setConnection took its own reference, so the one from new is given up.
                c->release();
            } else {
                o->setConnection(nullptr);
            }
        }
        // Called even when the connection stayed the same, so adding one output notifies the
        // others as well.
        o->sessionChanged();
    }
}

void AVCaptureSession::startRunning() {
    if (m_bRunning) return;
    if (m_bInterrupted) {
        NSLog("AVCaptureSession: interrupted; the session stays stopped");
        return;
    }
    // Having no camera input is no obstacle to running; a camera that is present but fails to
    // start is.
    if (cameraInput() && !startCamera()) {
        NSLog("AVCaptureSession: the camera could not be started; the session stays stopped");
        return;
    }
    setRunning(true);
}

void AVCaptureSession::stopRunning() {
    // The camera goes down first, so observers told of the stop find it already closed.
    stopCamera();
    setRunning(false);
}

void AVCaptureSession::setRunning(bool running) {
    // Past this test the old value is the opposite of the new one, which is why !running can stand
    // for it below. The flag is stored before didChange, so an observer that asks the session
    // reads the new state.
    if (running == m_bRunning) return;
    m_bRunning = running;
    // An observer may drop the last outside reference; this one keeps m_observers alive until
    // didChange returns.
    retain();
    m_observers.didChange(this, kRunningKey, NSValue::numberWithBool(!running), NSValue::numberWithBool(running));
    release();
}

bool AVCaptureSession::startCamera() {
    if (m_pCamera) return true;
    AVCaptureDeviceInput* input = cameraInput();
    if (!input) return false;
    std::unique_ptr<sdk::CameraSource> camera = sdk::makeCameraSource(input->device()->source());
    const PresetSize* size = presetNamed(m_sPreset);
    // Delivery is tied to the run loop of the thread that makes this call. A session with the
    // default preset asks for 1280 by 720.
    if (!camera || !camera->start(NSRunLoop::currentRunLoop(), size ? size->width : 480, size ? size->height : 360,
                                  [this](const sdk::CameraFrame& f) { frameArrived(f); }))
        return false;
    // Stored only after a successful start, so a non-null m_pCamera means a camera that was
    // started and not yet stopped by the session.
    m_pCamera = std::move(camera);
    return true;
}

void AVCaptureSession::stopCamera() {
    if (!m_pCamera) return;
    m_pCamera->stop();
    m_pCamera.reset();
}

void AVCaptureSession::frameArrived(const sdk::CameraFrame& frame) {
    if (!frame.valid()) {
        // The camera stopped by itself (its reason is logged).
        NSLog("AVCaptureSession: the camera stopped; the session stops");
        stopRunning();
        return;
    }
    // Layers and outputs may let the session go while they are served.
    retain();
    ++m_uFramesDelivered;
    // Walks a copy, since a layer may add or remove layers while it is shown the frame. The copies
    // are retained for the whole round, and the search skips those removed meanwhile: if layer A
    // removes layer B, B gets no picture but is still there to be released.
    std::vector<AVCaptureVideoPreviewLayer*> layers = m_previewLayers;
    for (AVCaptureVideoPreviewLayer* l : layers) l->retain();
    for (AVCaptureVideoPreviewLayer* l : layers) {
        if (std::find(m_previewLayers.begin(), m_previewLayers.end(), l) != m_previewLayers.end())
            l->showFrame(frame);
        l->release();
    }
    std::vector<AVCaptureOutput*> outputs = m_outputs;
    for (AVCaptureOutput* o : outputs) o->retain();
    for (AVCaptureOutput* o : outputs) {
        // Tested afresh for each output, since one served earlier may have stopped the session,
        // removed this output or dropped its connection.
        if (m_bRunning && o->session() == this && !o->connections().empty() && o->connections().front()->isEnabled())
            o->captureFrame(frame, o->connections().front());
        o->release();
    }
    release();
}

void AVCaptureSession::addObserverForKeyPathOptionsContext(NSKeyValueObserving* observer, const std::string& keyPath,
                                                           NSKeyValueObservingOptions options, void* context) {
    m_observers.add(observer, keyPath, options, context);
}

void AVCaptureSession::removeObserverForKeyPath(NSKeyValueObserving* observer, const std::string& keyPath) {
    m_observers.remove(observer, keyPath, "AVCaptureSession");
}

void AVCaptureSession::beginInterruption() {
    if (m_bInterrupted) return;
    retain();
    NSLog("AVCaptureSession: interrupted");
    // Stopped while m_bInterrupted is still false, so observers hear running go false before
    // interrupted goes true. With the flag set, startRunning refuses until endInterruption.
    stopRunning();
    m_bInterrupted = true;
    m_observers.didChange(this, kInterruptedKey, NSValue::numberWithBool(false), NSValue::numberWithBool(true));
    release();
}

void AVCaptureSession::endInterruption() {
    if (!m_bInterrupted) return;
    retain();
    NSLog("AVCaptureSession: interruption ended");
    // Cleared before the observers are told, so one of them may call startRunning from its
    // callback. The session does not restart by itself.
    m_bInterrupted = false;
    m_observers.didChange(this, kInterruptedKey, NSValue::numberWithBool(true), NSValue::numberWithBool(false));
    release();
}

// Not retained, because layers hold their session and a reference back would keep both alive. A
// second add of the same layer is ignored, so a frame is not shown on it twice.
void AVCaptureSession::addPreviewLayer(AVCaptureVideoPreviewLayer* layer) {
    if (layer && std::find(m_previewLayers.begin(), m_previewLayers.end(), layer) == m_previewLayers.end())
        m_previewLayers.push_back(layer);
}

void AVCaptureSession::removePreviewLayer(AVCaptureVideoPreviewLayer* layer) {
    m_previewLayers.erase(std::remove(m_previewLayers.begin(), m_previewLayers.end(), layer), m_previewLayers.end());
}

namespace sdk {

void beginCaptureInterruption() {
    // A copy with its sessions held for the whole pass: an observer may create or free sessions
    // while it is told, which changes the live list. One created during the pass is not
    // interrupted by it.
    std::vector<AVCaptureSession*> sessions = liveSessions();
    for (AVCaptureSession* s : sessions) s->retain();
    for (AVCaptureSession* s : sessions) {
        s->beginInterruption();
        s->release();
    }
}

void endCaptureInterruption() {
    // Copied and held as in beginCaptureInterruption. A session made since then is in the list as
    // well, but endInterruption returns at once when it was not interrupted.
    std::vector<AVCaptureSession*> sessions = liveSessions();
    for (AVCaptureSession* s : sessions) s->retain();
    for (AVCaptureSession* s : sessions) {
        s->endInterruption();
        s->release();
    }
}

}  // namespace sdk
