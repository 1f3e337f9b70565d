/*
 * Delivers pictures from a video capture device to a callback on a run loop. start() agrees on a
 * format, maps and queues the kernel's buffers, turns streaming on and registers the descriptor;
 * from then on the loop calls readable(), which takes one buffer, converts it with
 * convertPicture() and queues it again before calling the handler. Device errors in start() and
 * readable() go through fail(), which logs and runs stop(), so the source is back in its unstarted
 * state and can be started again. An open m_nFd is what marks it as started.
 */
#include "AVFoundation/SDKV4L2CameraSource.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "ImageIO/ImageCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace sdk {

namespace {
constexpr int kMaxFrameSide = 8192;
constexpr unsigned kBufferCount = 4;

// A signal can interrupt a blocking ioctl with EINTR; the call is repeated, so callers see only
// real results and errors.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

bool capturesByStreaming(int fd) {
    struct v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) < 0) return false;
    // capabilities describes the whole physical device, device_caps just the node that was opened.
    // Where the driver fills in the latter it decides, since one device may have several nodes and
    // not all of them capture.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}
}  // namespace

V4L2CameraSource::V4L2CameraSource(std::string device) : m_sDevice(std::move(device)) {}

V4L2CameraSource::~V4L2CameraSource() { stop(); }

bool V4L2CameraSource::isCaptureDevice(const std::string& device) {
    int fd = open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = capturesByStreaming(fd);
    close(fd);
    return ok;
}

// Reads errno before stop(), whose system calls may change it. Returns false so that start() can
// return its result directly; it does not tell the handler.
bool V4L2CameraSource::fail(const char* what) {
    NSLog("Camera: %s: %s (%s)", m_sDevice.c_str(), what, std::strerror(errno));
    stop();
    return false;
}

bool V4L2CameraSource::start(NSRunLoop* loop, int width, int height, FrameHandler onFrame) {
    // A second start() keeps the running stream: the new loop, size and handler are ignored.
    if (m_nFd >= 0) return true;
    if (!loop) return false;
    m_nFd = open(m_sDevice.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_nFd < 0) return fail("cannot be opened");
    if (!capturesByStreaming(m_nFd)) return fail("is not a streaming capture device");

    struct v4l2_format fmt;
    std::memset(&fmt, 0, sizeof fmt);
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<uint32_t>(std::max(width, 16));
    fmt.fmt.pix.height = static_cast<uint32_t>(std::max(height, 16));
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver writes back what it will really deliver, so the format, size and row length are
    // read from fmt afterwards and not from the request.
    if (xioctl(m_nFd, VIDIOC_S_FMT, &fmt) < 0) return fail("refuses the picture format");
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV && fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_GREY &&
        fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG) {
        // Many webcams offer YUYV only at small sizes and Motion-JPEG above.
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
        if (xioctl(m_nFd, VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG) {
            // The ioctl may have succeeded with another format, which leaves errno unset; fail()
            // prints errno, so it needs a value here.
            errno = EINVAL;
            return fail("offers no picture format that is understood (YUYV, GREY, MJPEG)");
        }
    }
    m_uFormat = fmt.fmt.pix.pixelformat;
    m_nWidth = static_cast<int>(fmt.fmt.pix.width);
    m_nHeight = static_cast<int>(fmt.fmt.pix.height);
    m_nBytesPerLine = static_cast<int>(fmt.fmt.pix.bytesperline);
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > kMaxFrameSide || m_nHeight > kMaxFrameSide) {
        errno = EINVAL;
        return fail("answers with a picture size out of range");
    }

    struct v4l2_requestbuffers req;
    std::memset(&req, 0, sizeof req);
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_nFd, VIDIOC_REQBUFS, &req) < 0 || req.count < 1) return fail("gives no capture buffers");
    // The driver may grant another number of buffers than asked for, so the loop runs to the count
    // it wrote back.
    for (unsigned i = 0; i < req.count; ++i) {
        struct v4l2_buffer buf;
        std::memset(&buf, 0, sizeof buf);
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(m_nFd, VIDIOC_QUERYBUF, &buf) < 0) return fail("cannot describe a capture buffer");
        void* p = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_nFd, buf.m.offset);
        if (p == MAP_FAILED) return fail("cannot map a capture buffer");
        // Recorded before it is queued, so that stop() unmaps it if queuing fails.
        m_buffers.push_back({p, buf.length});
        if (xioctl(m_nFd, VIDIOC_QBUF, &buf) < 0) return fail("does not take a capture buffer");
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_nFd, VIDIOC_STREAMON, &type) < 0) return fail("does not start streaming");
    // Set only after STREAMON worked; stop() sends STREAMOFF on the strength of it.
    m_bStreaming = true;
    m_handler = std::move(onFrame);
    m_uFrameNumber = 0;
    m_pLoop = loop;
    // The callback holds a bare this. The destructor's stop() removes the registration, so the
    // loop cannot call into a destroyed source.
    m_nToken = loop->addFileDescriptor(
        m_nFd, POLLIN, [this](int, short) { readable(); }, NSRunLoopCommonModes);
    NSLog("Camera: %s streams %dx%d", m_sDevice.c_str(), m_nWidth, m_nHeight);
    return true;
}

// Works from any half-finished start() and may be called repeatedly, as each step checks its own
// state. The descriptor leaves the loop before it is closed, so the loop never polls a closed or
// reused number.
void V4L2CameraSource::stop() {
    if (m_pLoop && m_nToken >= 0) m_pLoop->removeFileDescriptor(m_nToken);
    m_nToken = -1;
    m_pLoop = nullptr;
    if (m_nFd >= 0 && m_bStreaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_nFd, VIDIOC_STREAMOFF, &type);
    }
    m_bStreaming = false;
    for (const Buffer& b : m_buffers) munmap(b.start, b.length);
    m_buffers.clear();
    if (m_nFd >= 0) close(m_nFd);
    m_nFd = -1;
    m_handler = nullptr;
}

bool V4L2CameraSource::convertPicture(uint32_t format, int w, int h, int bytesPerLine, const uint8_t* data,
                                      size_t used, CameraFrame* out) {
    if (format == V4L2_PIX_FMT_MJPEG) {
        DecodedImage image;
        std::string error;
        if (!decodeImage(data, used, image, &error, kMaxFrameSide)) return false;
        out->width = image.width;
        out->height = image.height;
        // Taken before the next line moves the RGBA pixels away. The size also comes from the
        // decoded JPEG, not from w and h.
        out->luma = lumaFromRGBA(image.rgba.data(), image.width, image.height);
        out->rgba = std::make_shared<const std::vector<uint8_t>>(std::move(image.rgba));
        return true;
    }
    if ((format != V4L2_PIX_FMT_YUYV && format != V4L2_PIX_FMT_GREY) || w <= 0 || h <= 0 || w > kMaxFrameSide ||
        h > kMaxFrameSide)
        return false;
    // YUYV pairs pixels: its width is even.
    if (format == V4L2_PIX_FMT_YUYV && (w & 1)) return false;
    const size_t line = static_cast<size_t>(format == V4L2_PIX_FMT_YUYV ? w * 2 : w);
    const size_t stride = std::max(line, static_cast<size_t>(std::max(bytesPerLine, 0)));
    // The last row needs no padding. For 640x480 YUYV with rows 1344 bytes apart, 1344 * 479 +
    // 1280 = 645056 bytes are enough.
    if (used < stride * static_cast<size_t>(h - 1) + line) return false;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> rgba(pixels * 4);
    std::vector<uint8_t> luma(pixels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        uint8_t* lrow = luma.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        uint8_t* crow = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            uint8_t* px = crow + x * 4;
            px[3] = 255;
            if (format == V4L2_PIX_FMT_GREY) {
                lrow[x] = row[x];
                px[0] = px[1] = px[2] = row[x];
                continue;
            }
            // Two pixels share one U and one V: Y0 U Y1 V.
            const uint8_t* pair = row + (x / 2) * 4;
            const int Y = pair[(x & 1) ? 2 : 0], U = pair[1], V = pair[3];
            // Grey keeps the raw Y, so in YUYV pictures it stays in the limited range while the
            // colours below are stretched to 0..255.
            lrow[x] = static_cast<uint8_t>(Y);
            // BT.601, limited range, in 8.8 fixed point.
            const int c = Y - 16, d = U - 128, e = V - 128;
            // Adding 128 rounds before the shift by 8. With U = V = 128, Y = 16 gives 0 and Y =
            // 235 gives 65390 >> 8 = 255; Y = 255 would give 278, hence the clamp.
            px[0] = clamp255((298 * c + 409 * e + 128) >> 8);
            px[1] = clamp255((298 * c - 100 * d - 208 * e + 128) >> 8);
            px[2] = clamp255((298 * c + 516 * d + 128) >> 8);
        }
    }
    out->width = w;
    out->height = h;
    out->rgba = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    out->luma = std::make_shared<const std::vector<uint8_t>>(std::move(luma));
    return true;
}

void V4L2CameraSource::readable() {
    struct v4l2_buffer buf;
    std::memset(&buf, 0, sizeof buf);
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_nFd, VIDIOC_DQBUF, &buf) < 0) {
        if (errno == EAGAIN) return;
        // The device went away (unplugged) or broke: no more frames, and
        // the consumer hears of it by an empty frame.
        FrameHandler handler = m_handler;
        fail("stopped delivering frames");
        // stop() has finished by now, so the handler may call start() again from here.
        if (handler) handler(CameraFrame());
        return;
    }
    CameraFrame f;
    // The index is checked before it is used, and bytesused is capped at the mapped length so that
    // conversion stays inside the mapping.
    bool ok = buf.index < m_buffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) &&
              convertPicture(m_uFormat, m_nWidth, m_nHeight, m_nBytesPerLine,
                             static_cast<const uint8_t*>(m_buffers[buf.index].start),
                             std::min<size_t>(buf.bytesused, m_buffers[buf.index].length), &f);
    // The pixels were copied into f, so the buffer goes back before the handler runs, and also
    // when the picture was bad; otherwise the driver would run out of buffers.
    if (xioctl(m_nFd, VIDIOC_QBUF, &buf) < 0) {
        // A copy, because fail() clears m_handler through stop().
        FrameHandler handler = m_handler;
        fail("does not take a capture buffer back");
        if (handler) handler(CameraFrame());
        return;
    }
    // A bad picture is skipped without using up a number, so delivered frames are numbered without
    // gaps.
    if (!ok) return;
    f.number = m_uFrameNumber++;
    f.time = Clock::now();
    // The copy keeps the callable alive if the handler calls stop(), which clears m_handler during
    // the call.
    FrameHandler handler = m_handler;
    if (handler) handler(f);
}

}  // namespace sdk
