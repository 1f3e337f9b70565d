#ifndef SDK_AVFOUNDATION_AVCAPTUREOUTPUT_H
#define SDK_AVFOUNDATION_AVCAPTUREOUTPUT_H

#include "AVFoundation/SDKCameraFrame.h"
#include "Foundation/NSObject.h"

#include <string>
#include <vector>

class AVCaptureConnection;
class AVCaptureSession;

// What a capture session hands its pictures (or what it finds in them)
// to. Belongs to at most one session at a time.
class AVCaptureOutput : public NSObject {
public:
    ~AVCaptureOutput() override;

    // Not retained: the session retains its outputs and clears this when
    // it lets one go.
    AVCaptureSession* session() const { return m_pSession; }
    // The connection from the session's camera, when there is one.
    const std::vector<AVCaptureConnection*>& connections() const { return m_connections; }
    AVCaptureConnection* connectionWithMediaType(const std::string& mediaType) const;

    const char* className() const override { return "AVCaptureOutput"; }

protected:
    friend class AVCaptureSession;
    // A frame arrived through the connection (on the session's run loop).
    virtual void captureFrame(const sdk::CameraFrame& frame, AVCaptureConnection* connection) {}
    // The output joined or left a session, or the session's input changed.
    virtual void sessionChanged() {}

private:
    void setSession(AVCaptureSession* session) { m_pSession = session; }
    // Retained; null drops the connection.
    void setConnection(AVCaptureConnection* connection);

    AVCaptureSession* m_pSession = nullptr;
    std::vector<AVCaptureConnection*> m_connections;
};

#endif
