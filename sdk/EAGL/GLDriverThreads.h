#ifndef SDK_EAGL_GLDRIVERTHREADS_H
#define SDK_EAGL_GLDRIVERTHREADS_H

#include <cstddef>

// The GL driver draws on threads of its own (a software rasteriser's
// workers, a shader compiler's queue), which it starts while the process
// sets up EGL: with its display or its first context. Their CPU time is
// what the drawing the process queued costs the machine. The process's CPU
// clock would count every other thread as well (sound, texture loads, an
// application's downloads and thumbnails), so the driver's threads are
// told apart by when they appeared: a thread that was not there before
// one of those EGL calls and is there after it is the driver's.
namespace sdk {

// Notes the process's threads before an EGL call that may start driver
// threads, and on destruction records those that appeared meanwhile.
class GLDriverThreadWatch {
public:
    GLDriverThreadWatch();
    ~GLDriverThreadWatch();
    GLDriverThreadWatch(const GLDriverThreadWatch&) = delete;
    GLDriverThreadWatch& operator=(const GLDriverThreadWatch&) = delete;

private:
    struct Before;
    Before* m_before;
};

// The CPU seconds the driver's threads have run so far. A thread that
// ended is left out from then on, and so are the seconds it ran: callers
// compare two readings taken close together. 0 when none was recorded.
double glDriverCPUSeconds();
// How many driver threads are recorded and still run.
size_t glDriverThreadCount();

}  // namespace sdk

#endif
