#ifndef SDK_AVFOUNDATION_AVCAPTURECONNECTION_H
#define SDK_AVFOUNDATION_AVCAPTURECONNECTION_H

#include "Foundation/NSObject.h"

class AVCaptureInput;
class AVCaptureOutput;

// The link from a session's input to one of its outputs. The session
// makes it when both are present and drops it when either goes; it
// holds neither end (the session does).
class AVCaptureConnection : public NSObject {
public:
    AVCaptureConnection(AVCaptureInput* input, AVCaptureOutput* output) : m_pInput(input), m_pOutput(output) {}

    AVCaptureInput* input() const { return m_pInput; }
    AVCaptureOutput* output() const { return m_pOutput; }
    // A disabled connection carries no frames.
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool enabled) { m_bEnabled = enabled; }
    // Whether the session still uses it.
    bool isActive() const { return m_pInput && m_pOutput; }
    void detach() {
        m_pInput = nullptr;
        m_pOutput = nullptr;
    }

    const char* className() const override { return "AVCaptureConnection"; }

private:
    AVCaptureInput* m_pInput;
    AVCaptureOutput* m_pOutput;
    bool m_bEnabled = true;
};

#endif
