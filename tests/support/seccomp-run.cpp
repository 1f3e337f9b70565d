// seccomp-run eperm|enosys PROGRAM [ARGUMENT...]
// Runs PROGRAM with the system's no-link open (openat2) answered as a
// sandbox that does not know the call answers it: EPERM (older container
// runtimes' seccomp profiles, systemd's SystemCallFilter=) or ENOSYS.
// Every other call goes through untouched, the sanitizers' own included.
// The filter is checked before PROGRAM starts; it stays for PROGRAM and
// every process it starts.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
const unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
const unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "seccomp-run knows the call numbers of x86-64 and arm64 only"
#endif

bool answerOpenat2With(int error) {
    // Calls of another architecture than the program's go through: their
    // numbers mean other calls.
    struct sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        std::fprintf(stderr, "seccomp-run: no new privileges refused: %s\n", std::strerror(errno));
        return false;
    }
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::fprintf(stderr, "seccomp-run: the filter was refused: %s\n", std::strerror(errno));
        return false;
    }
    struct open_how how {};
    how.flags = O_RDONLY | O_CLOEXEC;
    const long fd = syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
    if (fd >= 0 || errno != error) {
        std::fprintf(stderr, "seccomp-run: the filter does not answer openat2 with %s\n", std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "eperm") != 0 && std::strcmp(argv[1], "enosys") != 0)) {
        std::fprintf(stderr, "usage: seccomp-run eperm|enosys PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    if (!answerOpenat2With(std::strcmp(argv[1], "eperm") == 0 ? EPERM : ENOSYS)) return 1;
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "seccomp-run: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
