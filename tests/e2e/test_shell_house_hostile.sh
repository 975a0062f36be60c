#!/usr/bin/env bash
# A house server that attacks the download (chunks and header lines without end, endless
# headers, redirects to servers that never answer or trickle, a name server that never answers):
# the main menu still comes within the download's few seconds, memory stays small, the log says
# why, and the saved house stays in use and saved. A redirect to a good answer is followed.
set -euo pipefail
# The silent name server case binds its own resolver configuration over the system's, in a
# mount namespace of this test alone.
if [[ -z ${HOSTILE_IN_NAMESPACE:-} ]]; then
  if unshare -m true 2>/dev/null; then
    HOSTILE_IN_NAMESPACE=1 exec unshare -m -- bash "$0" "$@"
  fi
  HOSTILE_IN_NAMESPACE=none
fi
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
saved=$(house_file)
mkdir -p "$(dirname "$saved")"
good='[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]'

# Five seconds for the whole download; the rest is the start and the skipped logo.
menu_within=12
# The game's own peak is near 100 MB (more in a sanitizer build); a download that buffers what it
# is sent goes to gigabytes.
peak_kb_within=1000000

# hostile MODE LOGGED: with the server in MODE, the main menu is spoken in time, memory stays
# small, the log says LOGGED and the saved house is used and kept.
hostile() {
  local mode=$1 logged=$2 t0 elapsed peak pid
  echo "--- a server: $mode"
  printf '%s' "$good" >"$saved"
  rm -f errors.log
  t0=$(now)
  start_game
  pid=$(program_pid)
  to_main_menu
  elapsed=$(since "$t0")
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  echo "figures: $mode: main menu after $elapsed s, peak memory $peak kB"
  assert_between 0 "$menu_within" "$elapsed" "seconds from start to the main menu"
  assert_between 0 "$peak_kb_within" "$peak" "peak memory in kB"
  hear_first_room attic
  quit_game
  log_has "$logged"
  assert_eq attic "$(room_names "$saved")" "the saved house is kept"
}

serve_hostile() {
  _house_server "hostile_$1" hostile_house_server.lua "$1" "$SCRATCH/hostile_$1.port"
}

too_large="Error in downloading house info house document larger than 65536 bytes!"
for mode in chunk_7fffffff chunk_fffffffff; do
  serve_hostile "$mode"
  hostile "$mode" "$too_large"
done
# libcurl's own bounds: a header line of 100 KiB, 300 KiB of headers in one reply.
serve_hostile endless_header
hostile endless_header "Error in downloading house info header line too long, or out of memory!"
serve_hostile many_headers
hostile many_headers "Error in downloading house info Too large response headers: "
serve_hostile redirect_silent
hostile redirect_silent "Error in downloading house info timeout!"
serve_hostile redirect_trickle
hostile redirect_trickle "Error in downloading house info timeout!"

echo "--- a redirect to a relative address, then the house in chunks"
serve_hostile redirect_good
printf '%s' "$good" >"$saved"
first_room tower
log_lacks "Error"
assert_eq "$(printf 'GET /gloam-manor-v2.json HTTP/1.1\nGET /moved/house.json HTTP/1.1')" \
  "$(tr -d '\r' <"$SCRATCH/hostile_redirect_good.port.requests")" "the two requests"
assert_eq tower "$(room_names "$saved")" "the served house is saved"

serve_hostile redirect_loop
hostile redirect_loop "Error in downloading house info Maximum (5) redirects followed!"
# The first request and five redirects; a sixth redirect ends the download.
requests=$SCRATCH/hostile_redirect_loop.port.requests
assert_eq 6 "$(grep -c '^GET /gloam-manor-v2.json HTTP/1.1' "$requests")" \
  "requests before the redirects stop"

echo "--- a name server that never answers"
if [[ $HOSTILE_IN_NAMESPACE != 1 ]]; then
  echo "SKIP: no mount namespace for a resolver configuration of our own"
  exit 0
fi
# An address of its own on the loopback, so that no other test's server is in the way.
dns=127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).53
_house_server silent_dns hostile_house_server.lua silent_dns "$SCRATCH/dns.port" "$dns"
# One try that waits long: the lookup alone would hold the start for 15 s.
printf 'nameserver %s\noptions timeout:15 attempts:1\n' "$dns" >resolv.conf
if ! mount --bind "$PWD/resolv.conf" /etc/resolv.conf; then
  echo "SKIP: cannot bind a resolver configuration over /etc/resolv.conf"
  exit 0
fi
on_exit "umount /etc/resolv.conf"
export GLOAM_MANOR_HOUSE_URL=http://gameinfo.gloam-manor.test/gloam-manor-v2.json
hostile "silent name server" "Error in downloading house info timeout!"
