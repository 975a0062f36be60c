#!/usr/bin/env bash
# Runs the README's two commands as a new user would, in a clean Debian 12 made by debootstrap
# (the base system and nothing else), and reports the result. Not part of the test suite: it
# downloads a few hundred megabytes and takes as long as a set-up, a build and a whole suite.
#
#   tools/clean_chroot_check.sh [--jobs N] [--mirror URL] [--keep] [--dir DIR]
#
#   --jobs N     tests run side by side (GLOAM_TEST_JOBS for ./run.sh test; default its own)
#   --mirror URL the Debian mirror (default http://deb.debian.org/debian)
#   --keep       leave the chroot in place afterwards (its path is printed)
#   --dir DIR    make the chroot in DIR, which must be empty or missing (default a new folder
#                under /var/tmp)
#
# Needs root and debootstrap (apt-get install debootstrap). The tree tested is the current
# commit (git archive HEAD): what a fresh clone holds, without uncommitted changes.
#
# `./run.sh play` sets up, builds and starts the game. There is no display, sound or speech in
# the chroot, so the game cannot run there: the check counts play as passed when the set-up and
# the build finished (out/game/gloam-manor was made) and the program ended by itself, and shows
# what the program said. `./run.sh test` must pass whole. Exit status 0 when both passed.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
jobs=""
mirror=http://deb.debian.org/debian
keep=0
dir=""

usage() {
  sed -n '6,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
while (($#)); do
  case $1 in
    --jobs) (($# >= 2)) || usage; jobs=$2; shift 2 ;;
    --mirror) (($# >= 2)) || usage; mirror=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --dir) (($# >= 2)) || usage; dir=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -z $jobs || $jobs =~ ^[0-9]+$ ]] || usage

((EUID == 0)) || { echo "clean chroot check: run as root (debootstrap and chroot need it)" >&2; exit 2; }
command -v debootstrap >/dev/null ||
  { echo "clean chroot check: debootstrap is missing (apt-get install debootstrap)" >&2; exit 2; }
command -v git >/dev/null && git -C "$src" rev-parse HEAD >/dev/null 2>&1 ||
  { echo "clean chroot check: $src is not a git checkout" >&2; exit 2; }

if [[ -z $dir ]]; then
  dir=$(mktemp -d /var/tmp/gloam-chroot.XXXXXX)
else
  mkdir -p "$dir"
  [[ -z $(ls -A "$dir") ]] || { echo "clean chroot check: $dir is not empty" >&2; exit 2; }
fi
dir=$(cd "$dir" && pwd)
log=$dir.log
: >"$log"
say() { printf 'clean chroot check: %s\n' "$*" | tee -a "$log" >&2; }

# Everything the chroot's programs left running, then the mounts, then (unless kept) the folder.
mounted=()
cleanup() {
  local p pid
  for p in /proc/[0-9]*; do
    pid=${p#/proc/}
    [[ $(readlink "$p/root" 2>/dev/null) == "$dir" ]] && kill -KILL "$pid" 2>/dev/null || true
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" 2>/dev/null || true
  done
  if ((keep)); then
    say "the chroot is kept in $dir"
  else
    rm -rf --one-file-system -- "$dir"
  fi
}
trap cleanup EXIT

started=$(date +%s)
say "debootstrap bookworm into $dir (log $log)"
debootstrap bookworm "$dir" "$mirror" >>"$log" 2>&1 || { say "FAILED: debootstrap (see $log)"; exit 1; }

mkdir -p "$dir/root/gloam-manor"
git -C "$src" archive --format=tar HEAD | tar -x -C "$dir/root/gloam-manor"
say "the tree of $(git -C "$src" rev-parse --short HEAD) is in /root/gloam-manor"
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# mount_in WHERE ARGS...: mounts for the chroot, undone at the end.
mount_in() {
  local where=$1
  shift
  mount "$@" "$where" || { say "FAILED: could not mount $where"; exit 1; }
  mounted+=("$where")
}
mount_in "$dir/proc" -t proc proc
mount_in "$dir/sys" -t sysfs sysfs
mount_in "$dir/dev" --rbind /dev
mount --make-rslave "$dir/dev"

# in_chroot COMMAND: runs COMMAND in the project folder with a login's plain environment.
in_chroot() {
  chroot "$dir" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${jobs:+GLOAM_TEST_JOBS=$jobs} bash -c "cd /root/gloam-manor && $1"
}

status=0
say "./run.sh play"
play_status=0
in_chroot "./run.sh play </dev/null" >"$dir.play.log" 2>&1 || play_status=$?
cat "$dir.play.log" >>"$log"
if [[ -x $dir/root/gloam-manor/out/game/gloam-manor ]]; then
  say "play: set up and built; the game, with no display or sound here, ended with status" \
    "$play_status, saying:"
  grep -v '^\[' "$dir.play.log" | tail -n 5 | sed 's/^/    /' | tee -a "$log" >&2
  play_result="built, the game ended with status $play_status"
else
  say "play FAILED: no out/game/gloam-manor was built (status $play_status); the end of its output:"
  tail -n 30 "$dir.play.log" | sed 's/^/    /' | tee -a "$log" >&2
  play_result="FAILED (status $play_status)"
  status=1
fi

say "./run.sh test${jobs:+ (GLOAM_TEST_JOBS=$jobs)}"
test_status=0
in_chroot "./run.sh test </dev/null" >"$dir.test.log" 2>&1 || test_status=$?
cat "$dir.test.log" >>"$log"
summary=$(grep -E '^[0-9]+% tests passed' "$dir.test.log" | tail -n 1 || true)
if ((test_status == 0)); then
  test_result="passed: ${summary:-no summary}"
else
  test_result="FAILED (status $test_status): ${summary:-no summary}"
  status=1
  sed -n '/^The following tests FAILED:/,$p' "$dir.test.log" | sed 's/^/    /' | tee -a "$log" >&2
fi
grep -E '^Total Test time' "$dir.test.log" | tail -n 1 | sed 's/^/    /' | tee -a "$log" >&2 || true

say "play: $play_result"
say "test: $test_result"
say "$(((status == 0)) && echo PASSED || echo FAILED) in $(($(date +%s) - started)) s; the whole log: $log"
exit "$status"
