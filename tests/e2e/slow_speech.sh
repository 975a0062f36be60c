# shellcheck shell=bash
# A speech service that takes time to speak, for whole-program tests that check that nothing
# important is cut off (sourced after tests/e2e/lib.sh, in the test's scratch folder).

# slow_speech [SECONDS]: start a speech-dispatcher of the test's own and point the programs
# started after it there. Its one voice takes SECONDS a character (default 0.02, a few times
# faster than people listen; 0.04 is as slow as a voice turned down to rate -50) and writes a
# message to RIG_SPOKEN only once it has been said whole: a message interrupted or dropped is
# never recorded.
slow_speech() {
  local d=$SCRATCH/slow lang per_char=${1:-0.02}
  mkdir -p "$d/conf/modules" "$d/log"
  cat >"$d/say.sh" <<SAY
#!/bin/bash
sleep "\$(awk -v n="\${#1}" 'BEGIN { printf "%.3f", 0.1 + n * $per_char }')"
printf '%s\\n' "\$1" >>"\$RIG_SPOKEN"
SAY
  chmod +x "$d/say.sh"
  cat >"$d/conf/speechd.conf" <<CONF
LogLevel 2
LogDir "$d/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "slow" "sd_generic" "slow.conf"
DefaultModule slow
DefaultLanguage "en"
CONF
  {
    # sd_generic escapes $DATA for single quotes only.
    printf '%s\n' "GenericExecuteSynth \"$d/say.sh \\'\$DATA\\'\""
    printf 'GenericDelimiters "\001"\n'
    printf '%s\n' 'GenericMaxChunkLength 100000' 'GenericLanguage "en" "en" "utf-8"' \
      'AddVoice "en" "MALE1" "default"'
    for lang in c posix en-us en-gb; do
      printf 'GenericLanguage "%s" "%s" "utf-8"\n' "$lang" "$lang"
    done
  } >"$d/conf/modules/slow.conf"
  HOME=$d speech-dispatcher -s -C "$d/conf" -c unix_socket -S "$d/speechd.sock" -t 0 \
    -P "$d/speechd.pid" -L "$d/log" </dev/null >"$d/speechd.out" 2>&1 &
  local pid=$! i
  on_exit "_stop_pid $pid"
  for ((i = 0; i < 200; i++)); do
    socket_listening "$d/speechd.sock" && break
    sleep 0.05
  done
  socket_listening "$d/speechd.sock" || fail "the slow speech service did not start"
  export SPEECHD_ADDRESS=unix_socket:$d/speechd.sock
}
