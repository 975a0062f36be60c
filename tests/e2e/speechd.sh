# Private speech-dispatcher servers for speech tests, beside the rig's own. Source after
# tests/rig/lib.sh.

# speechd_start DIR [DELAY]: start a speech-dispatcher listening on DIR/speechd.sock whose one
# module appends each message as a line to DIR/spoken.txt. With DELAY, every message then takes
# DELAY seconds and is followed by the line "end" when it finishes, so a message cancelled while
# it was being spoken shows without one. Sets SPEECHD_PID; the server is stopped at exit.
speechd_start() {
  local dir=$1 delay=${2:-} synth deadline lang
  mkdir -p "$dir/conf/modules" "$dir/log"
  : >"$dir/spoken.txt"
  cat >"$dir/conf/speechd.conf" <<CONF
LogLevel 5
LogDir "$dir/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
CONF
  # sd_generic escapes $DATA for single quotes only.
  synth="printf '%s\\\\n' \\'\$DATA\\' >> $dir/spoken.txt"
  [[ -n $delay ]] && synth+="; sleep $delay; printf 'end\\\\n' >> $dir/spoken.txt"
  {
    printf 'GenericExecuteSynth "%s"\n' "$synth"
    printf 'GenericDelimiters "\001"\n'
    printf '%s\n' 'GenericMaxChunkLength 100000' 'AddVoice "en" "MALE1" "default"'
    for lang in en c posix en-us en-gb; do
      printf 'GenericLanguage "%s" "%s" "utf-8"\n' "$lang" "$lang"
    done
  } >"$dir/conf/modules/recorder.conf"
  (
    export HOME=$dir
    exec speech-dispatcher -s -C "$dir/conf" -c unix_socket -S "$dir/speechd.sock" -t 0 \
      -P "$dir/speechd.pid" -L "$dir/log"
  ) </dev/null >"$dir/server.out" 2>&1 &
  SPEECHD_PID=$!
  rig_on_exit "kill $SPEECHD_PID 2>/dev/null; wait $SPEECHD_PID 2>/dev/null"
  deadline=$((SECONDS + 10))
  until speechd_listening "$dir/speechd.sock"; do
    if ((SECONDS > deadline)) || ! kill -0 "$SPEECHD_PID" 2>/dev/null; then
      sed 's/^/  | /' "$dir/server.out" >&2
      rig_fail "speech-dispatcher did not listen on $dir/speechd.sock"
    fi
    sleep 0.02
  done
}

# speechd_listening SOCKET: a listening unix socket is bound to SOCKET.
speechd_listening() {
  awk -v p="$1" '$NF == p && $4 == "00010000" { found = 1 } END { exit !found }' /proc/net/unix
}
