#!/usr/bin/env bash
# The game reads its house from an HTTPS server on 127.0.0.1 whose certificate it trusts (an
# authority this test makes, named by SSL_CERT_FILE), and saves it; a server whose certificate
# it does not trust fails like an unreachable one: the log says why and the saved house stays.
# A server moved to HTTPS, answering the designed plain address with a 301, is followed.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
saved=$(house_file)
mkdir -p "$(dirname "$saved")"
attic='[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]'
tower='[{"name":"tower","sound":"sounds/none.opus","testing":0,"games":[]}]'
tls_certificates
tls_reply good house.json "$tower"
tls_serve good good
served=https://localhost:$TLS_PORT/house.json

echo "--- a certificate the game trusts"
printf '%s' "$attic" >"$saved"
export SSL_CERT_FILE=$SCRATCH/tls/ca.pem GLOAM_MANOR_HOUSE_URL=$served
first_room tower
log_lacks "Error"
assert_eq tower "$(room_names "$saved")" "the house read over HTTPS is saved"

echo "--- a certificate the game does not trust"
printf '%s' "$attic" >"$saved"
unset SSL_CERT_FILE
first_room attic
log_has "Error in downloading house info SSL certificate problem: unable to get local issuer certificate!"
assert_eq attic "$(room_names "$saved")" "the saved house is kept"

echo "--- the plain address moved to HTTPS"
printf '%s' "$attic" >"$saved"
export SSL_CERT_FILE=$SCRATCH/tls/ca.pem
_house_server moved hostile_house_server.lua moved "$SCRATCH/moved.port" "$served"
first_room tower
log_lacks "Error"
assert_eq "GET /gloam-manor-v2.json HTTP/1.1" "$(tr -d '\r' <"$SCRATCH/moved.port.requests")" \
  "the plain address was asked once"
# The start that did not trust it ended at the handshake, before asking.
assert_eq 2 "$(grep -c '^FILE:house.json$' "$SCRATCH/tls/good.log")" \
  "requests the HTTPS server read"
