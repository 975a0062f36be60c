#!/usr/bin/env bash
# Checks with-services.sh from outside: exit status, clean-up of every process it started and of
# RIG_DIR (after a normal end, a TERM, a SIGKILL and a failed start), and RIG_KEEP.
# Run directly (not under the rig): tests/rig/selftest-lifecycle.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig=$here/with-services.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/rig-lifecycle.XXXXXXXX")
trap 'rm -rf -- "$work"' EXIT

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}
ok() { printf 'ok: %s\n' "$*"; }

# Run inside the rig: list every process descended from the rig except this command's own, as
# "pid starttime name" (the start time tells a recycled PID from the original), and RIG_DIR.
snapshot='
  out=$1
  declare -A parent
  for f in /proc/[0-9]*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    pid=${f//[!0-9]/}
    rest=${line##*) }
    read -r _ ppid _ <<<"$rest"
    parent[$pid]=$ppid
  done
  rig_pid=$PPID
  for pid in "${!parent[@]}"; do
    p=$pid
    while [[ -n ${parent[$p]:-} && $p != 1 ]]; do
      p=${parent[$p]}
      [[ $p == $$ ]] && break  # subshells of this snapshot
      if [[ $p == "$rig_pid" ]]; then
        read -r line </proc/"$pid"/stat
        rest=${line##*) }
        set -- $rest
        name=${line#*(}
        printf "%s %s %s\n" "$pid" "${20}" "${name%%)*}"
        break
      fi
    done
  done >"$out.procs"
  printf "%s\n" "$RIG_DIR" >"$out.dir"
'

# still_running FILE: print the listed processes that are still alive (same PID and start time).
still_running() {
  local pid start name line rest
  while read -r pid start name; do
    { read -r line </proc/"$pid"/stat; } 2>/dev/null || continue
    rest=${line##*) }
    read -r -a fields <<<"$rest"
    [[ ${fields[0]} != Z && ${fields[19]} == "$start" ]] && printf '%s %s\n' "$pid" "$name"
  done <"$1"
  return 0
}

check_gone() {
  local what=$1 snap=$2 left dir
  [[ -s $snap.procs ]] || fail "$what: no process list was taken"
  left=$(still_running "$snap.procs")
  [[ -z $left ]] || fail "$what: still running after the rig exited: $left"
  ok "$what: all $(wc -l <"$snap.procs") processes the rig started are gone ($(cut -d' ' -f3 "$snap.procs" | sort | paste -sd,))"
  dir=$(<"$snap.dir")
  [[ ! -e $dir ]] || fail "$what: $dir was left behind"
  ok "$what: RIG_DIR removed"
}

# 1. A normal run: the command's status comes back, then everything is stopped.
set +e
"$rig" bash -c "$snapshot"'exit 7' _ "$work/normal" 2>"$work/normal.err"
status=$?
set -e
[[ $status == 7 ]] || { cat "$work/normal.err" >&2; fail "normal run: exit status $status, expected 7"; }
ok "normal run: command's exit status 7 returned"
# (Names as the kernel keeps them, cut to 15 characters.)
for name in Xvfb pulseaudio parecord speech-dispatch sd_generic bash; do
  grep -q " $name\$" "$work/normal.procs" || fail "normal run: no $name among the rig's processes"
done
check_gone "normal run" "$work/normal"

# 2. TERM to the rig while its command runs: the command is stopped too and the status is 143.
"$rig" bash -c "$snapshot"'exec sleep 300' _ "$work/term" 2>"$work/term.err" &
rig_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/term.dir ]] && break
  sleep 0.05
done
[[ -s $work/term.dir ]] || fail "TERM run: the command never started"
start=$EPOCHREALTIME
kill -TERM "$rig_pid"
set +e
wait "$rig_pid"
status=$?
set -e
took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
[[ $status == 143 ]] || fail "TERM run: exit status $status, expected 143"
ok "TERM run: rig exited with 143 after ${took} s"
# The command is listed as bash: it became sleep only after the snapshot.
grep -q ' bash$' "$work/term.procs" || fail "TERM run: the command is not in the process list"
check_gone "TERM run" "$work/term"

# 3. A service that fails to start is named, its log shown, and nothing is left running.
mkdir -p "$work/bin"
cat >"$work/bin/speech-dispatcher" <<'EOF'
#!/bin/sh
echo "cannot open the configuration: simulated failure" >&2
exit 1
EOF
chmod +x "$work/bin/speech-dispatcher"
set +e
PATH="$work/bin:$PATH" "$rig" bash -c 'echo should not run' >"$work/fail.out" 2>"$work/fail.err"
status=$?
set -e
[[ $status != 0 ]] || fail "failed start: the rig returned 0"
grep -q 'speech-dispatcher failed to start' "$work/fail.err" || fail "failed start: no clear message: $(<"$work/fail.err")"
grep -q 'simulated failure' "$work/fail.err" || fail "failed start: log tail not shown"
[[ ! -s $work/fail.out ]] || fail "failed start: the command ran anyway"
dir=$(sed -n 's/^rig: last lines of \(.*\)\/speechd\/.*/\1/p' "$work/fail.err")
[[ -n $dir && ! -e $dir ]] || fail "failed start: RIG_DIR [$dir] not removed"
ok "failed start: reported as [$(grep 'failed to start' "$work/fail.err")], log shown, RIG_DIR removed"
# The rig's watchdog (tests/rig/watchdog.sh) notices the rig's end within a quarter of a second
# and then goes too; allow a busy machine a few seconds for it.
for ((i = 0; i < 100; i++)); do
  # (The path given in a file, so that grep's own command line does not hold it.)
  leftover=$(grep -lzF -f <(printf '%s\n' "$dir") /proc/[0-9]*/cmdline 2>/dev/null |
    grep -v "^/proc/$$/" |
    tr -dc '0-9\n' | paste -sd ' ') || true
  [[ -z $leftover ]] && break
  sleep 0.05
done
[[ -z $leftover ]] || fail "failed start: processes still use $dir: $leftover"
ok "failed start: no process left using RIG_DIR"

# 4. SIGKILL to the rig (what ctest's time-out sends): no trap runs, yet the services, the command
# and what it started in process groups of its own (as timeout and setsid do) all go, and so does
# RIG_DIR.
"$rig" bash -c "$snapshot"'setsid sleep 300 & timeout 300 sleep 300 & wait' _ "$work/kill" \
  2>"$work/kill.err" &
rig_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/kill.dir ]] && break
  sleep 0.05
done
[[ -s $work/kill.dir ]] || fail "SIGKILL run: the command never started"
# The snapshot was taken before the sleeps began: add them, found by the rig's mark.
tagged_sleeps() {
  local f p n
  for f in $(grep -lzxF "RIG_DIR=$1" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    p=${p%/environ}
    n=$(cat /proc/"$p"/comm 2>/dev/null) || continue
    [[ $n == sleep ]] && printf '%s %s %s\n' "$p" "$(cut -d' ' -f22 /proc/"$p"/stat)" "$n"
  done
  return 0
}
for ((i = 0; i < 100; i++)); do
  sleeps=$(tagged_sleeps "$(<"$work/kill.dir")")
  (($(grep -c . <<<"$sleeps") >= 2)) && break
  sleep 0.05
done
(($(grep -c . <<<"$sleeps") >= 2)) || fail "SIGKILL run: the command's two sleeps never started"
printf '%s\n' "$sleeps" >>"$work/kill.procs"
kill -KILL "$rig_pid"
wait "$rig_pid" 2>/dev/null || true
dir=$(<"$work/kill.dir")
for ((i = 0; i < 100; i++)); do
  [[ -z $(still_running "$work/kill.procs") && ! -e $dir ]] && break
  sleep 0.05
done
ok "SIGKILL run: cleaned up within $((i * 50)) ms"
check_gone "SIGKILL run" "$work/kill"

# 5. RIG_KEEP=1 leaves RIG_DIR with its logs.
RIG_KEEP=1 "$rig" bash -c 'printf "%s\n" "$RIG_DIR" >"$1"' _ "$work/keep.dir" 2>/dev/null
dir=$(<"$work/keep.dir")
[[ -f $dir/pulse/pulse.log && -f $dir/xvfb.log ]] || fail "RIG_KEEP=1: $dir or its logs missing"
rm -rf -- "$dir"
ok "RIG_KEEP=1 keeps RIG_DIR"

printf '\nlifecycle: all checks passed\n'
