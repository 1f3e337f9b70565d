# What the checkout's shell tools share; each sources it as
#   . "$top/tools/common.sh"
# after setting top (the checkout) and me (its own name, for messages).

# The exit codes of the project's programs, one shell variable each under
# the name sdk/ExitCodes/ExitCodes.h gives it (kFailed, kBadArguments,
# kAnotherHost, ...): the tools end with the numbers the hosts and the
# home screen's unit take from that header.
talvo_exit_codes=$top/sdk/ExitCodes/ExitCodes.h
if [ ! -r "$talvo_exit_codes" ]; then
  echo "$me: cannot read $talvo_exit_codes, which holds the exit codes" >&2
  exit 1  # kFailed, which that header would have said
fi
eval "$(sed -n 's/^constexpr int \(k[A-Za-z]*\) = \([0-9][0-9]*\);.*/\1=\2/p' "$talvo_exit_codes")"

# Prints the tool's opening comment (from its second line up to the line
# "set -euo pipefail") as its help.
talvo_help() {
  sed -n '2,/^set -euo/p' "$1" | sed '$d; s/^# \{0,1\}//'
}

# TALVO_JOBS, when set, is the number of parallel jobs; anything but a
# whole number from 1 up is refused with exit code 2. Sets jobs.
talvo_jobs() {
  if [ -n "${TALVO_JOBS:-}" ] && ! [[ $TALVO_JOBS =~ ^[1-9][0-9]*$ ]]; then
    echo "$me: TALVO_JOBS wants a whole number from 1 up (parallel jobs), not '$TALVO_JOBS'" >&2
    exit "$kBadArguments"
  fi
  jobs=${TALVO_JOBS:-$(nproc)}
}

# talvo_lock FILE WHAT [ADVICE]: holds FILE locked for the life of this shell and of
# the programs it execs (the descriptor goes with them), so that a second
# run that would move or write over WHAT is refused, exit code 4, before it
# touches anything, with ADVICE (default: wait for it to end). The kernel
# lets the lock go however the holder ends. FILE may be a folder (one that
# stays, such as the folder a run writes into): nothing is left beside it
# then; a FILE that is not there is made as a file.
# A tool started by one that holds FILE already (tools/run-tests starts
# tools/build) goes on under that lock: the holder names FILE in
# TALVO_HELD_LOCKS, which its children inherit with the descriptor. (A
# descriptor alone would not do: one inherited from a stranger that holds
# FILE would pass as well.) Sets talvo_lock_fd.
talvo_lock() {
  mkdir -p "$(dirname "$1")"
  local path fd own=/proc/$BASHPID/fd
  path=$(realpath -m "$1")
  if grep -qxF -- "$path" <<<"${TALVO_HELD_LOCKS:-}"; then
    for fd in "$own"/*; do
      fd=${fd##*/}
      if [ "$(readlink "$own/$fd" 2>/dev/null)" = "$path" ] && flock -n "$fd"; then
        talvo_lock_fd=$fd
        return 0
      fi
    done
  fi
  if [ -d "$1" ]; then
    exec {talvo_lock_fd}<"$1"
  else
    exec {talvo_lock_fd}>>"$1"
  fi
  if ! flock -n "$talvo_lock_fd"; then
    echo "$me: another run in this checkout is using $2 (it holds $1); ${3:-wait for it to end}" >&2
    exit "$kAnotherHost"
  fi
  export TALVO_HELD_LOCKS="${TALVO_HELD_LOCKS:+$TALVO_HELD_LOCKS
}$path"
}

# talvo_build_lock DIR: takes the lock of the build folder DIR (beside it,
# DIR.lock) before anything configures or builds there: two builds in one
# folder break each other's objects and its ninja log. Sets
# talvo_lock_fd.
talvo_build_lock() {
  talvo_lock "$1.lock" "${1#"$top"/}"
}
