/*
 * Keeps an output's link to the session's camera: a list of at most one connection, which the
 * output retains.
 */
#include "AVFoundation/AVCaptureOutput.h"

#include "AVFoundation/AVCaptureConnection.h"
#include "AVFoundation/AVCaptureDevice.h"

AVCaptureOutput::~AVCaptureOutput() { setConnection(nullptr); }

AVCaptureConnection* AVCaptureOutput::connectionWithMediaType(const std::string& mediaType) const {
    return mediaType == AVMediaTypeVideo && !m_connections.empty() ? m_connections.front() : nullptr;
}

void AVCaptureOutput::setConnection(AVCaptureConnection* connection) {
    if (connection) connection->retain();
    for (AVCaptureConnection* c : m_connections) {
        // Detached before release, because a queued report may still hold the connection and ask
        // isActive().
        c->detach();
        c->release();
    }
    m_connections.clear();
    if (connection) m_connections.push_back(connection);
}
