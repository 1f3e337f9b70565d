#ifndef BENCH_ALLOCATORRUNS_H
#define BENCH_ALLOCATORRUNS_H

// Frame benchmarks print their figures twice: with the allocator's
// defaults and with the setting the hosts make at start
// (sdk/Foundation/AllocatorSetting.h). The setting belongs at the start of
// a process, so each figure set runs in a child process of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Foundation/AllocatorSetting.h"

namespace benchalloc {

// Returns in two children one after the other, the first with the
// defaults, the second with the setting, each after a heading line; the
// parent waits for each and exits with the first failure's status (or 0).
inline void runWithAndWithoutSetting()
{
    int result = 0;
    for (bool set : {false, true}) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0) {
            const bool applied = set && host::useFrameAllocatorSetting();
            std::printf("== allocator: %s\n", !set     ? "defaults"
                                              : applied ? "the hosts' setting (mmap threshold 32 MiB, trim 256 MiB)"
                                                        : "the hosts' setting, refused: defaults");
            if (std::getenv("GLIBC_TUNABLES")) std::printf("   (GLIBC_TUNABLES is set: %s)\n", std::getenv("GLIBC_TUNABLES"));
            std::fflush(stdout);
            return;
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            std::fprintf(stderr, "could not run a figure set in a child process\n");
            std::exit(1);
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        if (result == 0) result = code;
    }
    std::exit(result);
}

}  // namespace benchalloc

#endif
