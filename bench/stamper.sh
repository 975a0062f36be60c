# shellcheck shell=bash
# For benchmarks, sourced after tests/e2e/lib.sh and scratch: a speech-dispatcher of our own whose
# output module stamps every message with the time it arrives (ns, CLOCK_REALTIME).
#   start_stamper: start it and point SPEECHD_ADDRESS at it; stamps go to $stamps.
#   wait_stamp TEXT: the arrival time of the next message TEXT (within 10 s); forgets the rest.
#   stamp_of TEXT: the arrival time of message TEXT if it has come, else nothing.
start_stamper() {
  sd=$SCRATCH/sd
  mkdir -p "$sd/conf/modules" "$sd/log"
  stamps=$SCRATCH/stamps
  : >"$stamps"
  cat >"$sd/conf/speechd.conf" <<CONF
LogLevel 1
LogDir "$sd/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "stamper" "sd_generic" "stamper.conf"
DefaultModule stamper
DefaultLanguage "en"
CONF
  {
    printf '%s\n' "GenericExecuteSynth \"date +%s%N | tr '\\\\n' ' ' >> $stamps; printf '%s\\\\n' \\'\$DATA\\' >> $stamps\""
    printf 'GenericDelimiters "\001"\n'
    printf '%s\n' 'GenericMaxChunkLength 100000' 'GenericLanguage "en" "en" "utf-8"' \
      'AddVoice "en" "MALE1" "default"'
  } >"$sd/conf/modules/stamper.conf"
  HOME=$sd speech-dispatcher -s -C "$sd/conf" -c unix_socket -S "$sd/speechd.sock" -t 0 \
    -P "$sd/speechd.pid" -L "$sd/log/speechd.log" </dev/null >"$sd/out" 2>&1 &
  sd_pid=$!
  on_exit "kill $sd_pid"
  export SPEECHD_ADDRESS=unix_socket:$sd/speechd.sock
  until [[ -S $sd/speechd.sock ]]; do sleep 0.01; done
}

stamp_of() {
  local line
  line=$(grep -m1 " $1\$" "$stamps") || return 0
  echo "${line%% *}"
}

wait_stamp() {
  local line deadline=$((SECONDS + 10))
  until line=$(grep -m1 " $1\$" "$stamps"); do
    ((SECONDS < deadline)) || { echo "no message [$1] arrived" >&2; exit 1; }
    sleep 0.0005
  done
  : >"$stamps"
  echo "${line%% *}"
}
