/*
 * Looks for QR codes in the frames a session passes in and reports them to a delegate through a
 * run loop. captureFrame scans a picture, keeps the result and queues a block that does the
 * reporting later. Nothing is scanned until the QR type, a delegate and a queue are set, and the
 * QR type is accepted only once the output has a session and a connection.
 */
#include "AVFoundation/AVCaptureMetadataOutput.h"

#include "AVFoundation/AVCaptureConnection.h"
#include "AVFoundation/AVMetadataMachineReadableCodeObject.h"
#include "AVFoundation/SDKQRScanner.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"

#include <algorithm>

AVCaptureMetadataOutput::AVCaptureMetadataOutput() = default;

AVCaptureMetadataOutput::~AVCaptureMetadataOutput() = default;

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
    if (!session() || connections().empty()) return {};
    return {AVMetadataObjectTypeQRCode};
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
    const std::vector<std::string> available = availableMetadataObjectTypes();
    // The whole list is checked before it is stored, so one bad name keeps the old list. An empty
    // list passes and turns reading off.
    for (const std::string& t : types) {
        if (std::find(available.begin(), available.end(), t) == available.end()) {
            NSLog("AVCaptureMetadataOutput: the object type \"%s\" is not available%s; the types stay as they were",
                  t.c_str(), session() ? "" : " (the output is in no session)");
            return;
        }
    }
    m_types = types;
}

void AVCaptureMetadataOutput::setMetadataObjectsDelegateQueue(AVCaptureMetadataOutputObjectsDelegate* delegate,
                                                              NSRunLoop* queue) {
    if (delegate && !queue) {
        NSLog("AVCaptureMetadataOutput: a delegate needs a queue; refused");
        return;
    }
    m_pDelegate = delegate;
    // Clearing the delegate clears the queue with it, so the two are either both set or both null.
    m_pQueue = delegate ? queue : nullptr;
}

bool AVCaptureMetadataOutput::wantsQR() const {
    return std::find(m_types.begin(), m_types.end(), AVMetadataObjectTypeQRCode) != m_types.end();
}

void AVCaptureMetadataOutput::captureFrame(const sdk::CameraFrame& frame, AVCaptureConnection* connection) {
    if (!wantsQR() || !m_pDelegate || !m_pQueue) return;
    // Compares the buffer's address, not its pixels. m_pLastLuma keeps the old buffer alive, so a
    // new picture cannot turn up at the same address and be taken for the old one.
    if (frame.luma != m_pLastLuma) {
        if (!m_pScanner) m_pScanner.reset(new sdk::QRScanner());
        std::vector<sdk::QRCode> codes = m_pScanner->scan(frame.luma->data(), frame.width, frame.height);
        ++m_uFramesScanned;
        m_lastCodes.clear();
        for (sdk::QRCode& c : codes) {
            FoundCode f;
            f.text = std::move(c.text);
            // Pixels become unit coordinates: x = 320 in a frame 640 wide gives 0.5.
            for (const CGPoint& p : c.corners) f.corners.push_back(CGPointMake(p.x / frame.width, p.y / frame.height));
            m_lastCodes.push_back(std::move(f));
        }
        m_pLastLuma = frame.luma;
    }
    // A repeated picture gets this far too: its stored codes are reported again, in new objects
    // with this frame's time.
    if (m_lastCodes.empty()) return;

    std::vector<AVMetadataObject*> objects;
    for (const FoundCode& f : m_lastCodes) {
        AVMetadataObject* o = AVMetadataMachineReadableCodeObject::codeObjectWithTypeStringValueCornersTime(
            AVMetadataObjectTypeQRCode, f.text, f.corners, frame.time);
        o->retain();
        objects.push_back(o);
    }
    // Reported on the delegate's queue, after this frame is done. The
    // report is dropped when by then the output has left its session or
    // the delegate has changed (a delegate that went away cleared itself).
    retain();
    // The block runs after this call has returned, so it owns a reference to the output, the
    // connection and the objects.
    connection->retain();
    AVCaptureMetadataOutputObjectsDelegate* delegate = m_pDelegate;
    m_pQueue->performBlock([this, objects, connection, delegate]() {
        if (m_pDelegate == delegate && session() && connection->isActive())
            delegate->captureOutputDidOutputMetadataObjectsFromConnection(this, objects, connection);
        // Released whether or not the report was delivered. The output's own release comes last
        // because it may destroy this.
        for (AVMetadataObject* o : objects) o->release();
        connection->release();
        release();
    });
}
