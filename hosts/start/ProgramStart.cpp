// What every program of the project that reads movies or runs packages
// does before its main: the hosts, the tools, the tests and the benches
// are linked with this object (cmake/TalvoHelpers.cmake,
// talvo_program_start), so each makes the allocator setting the same way
// and its figures are the hosts' (a parse's buffers otherwise meet the
// allocator's heap-top trim at every free).
#include "Foundation/AllocatorSetting.h"

namespace {

__attribute__((constructor)) void useFrameAllocatorSettingAtStart() { host::useFrameAllocatorSetting(); }

}  // namespace
