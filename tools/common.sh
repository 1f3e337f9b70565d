# What the checkout's shell tools share; each sources it as
#   . "$top/tools/common.sh"
# after setting top (the checkout) and me (its own name, for messages).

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
    exit 2
  fi
  jobs=${TALVO_JOBS:-$(nproc)}
}

# talvo_lock FILE WHAT: holds FILE locked for the life of this shell and of
# the programs it execs (the descriptor goes with them), so that a second
# run that would move or write over WHAT is refused, exit code 4, before it
# touches anything. The kernel lets the lock go however the holder ends.
talvo_lock() {
  mkdir -p "$(dirname "$1")"
  exec {talvo_lock_fd}>>"$1"
  if ! flock -n "$talvo_lock_fd"; then
    echo "$me: another run in this checkout is using $2 (it holds $1); wait for it to end" >&2
    exit 4
  fi
}
