#!/usr/bin/env bash
# The house download over HTTPS on 127.0.0.1, with certificates this test makes: a certificate
# from an authority the program is told to trust is taken, by its host name and by its address;
# one from no trusted authority, expired, for another name or signed by itself is refused, with
# the reason. A redirect from HTTP to HTTPS is followed, one from HTTPS to HTTP refused; the
# 64 KiB bound and the deadline hold over HTTPS; the proxy variables work as libcurl says.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
: "${TQX_HOST:?}"

scratch
cat >get.lua <<'LUA'
local body, why = require("house_download").get(tqx.arg[3])
local f = assert(io.open("body", "wb"))
f:write(body or "")
f:close()
io.write(body and ("status " .. why .. ", " .. #body .. " bytes") or ("refused: " .. why), "\n")
LUA

# fetch EXPECTED URL [VARIABLE=VALUE...]: the download of URL, with only those of the variables
# that choose certificates and proxies set, gives EXPECTED (its start, for libcurl's reasons).
fetch() {
  local expected=$1 url=$2 got
  shift 2
  got=$(env -u SSL_CERT_FILE -u SSL_CERT_DIR -u http_proxy -u https_proxy -u HTTPS_PROXY \
    -u all_proxy -u ALL_PROXY -u no_proxy -u NO_PROXY "$@" "$TQX_HOST" get.lua "$url")
  [[ $got == "$expected"* ]] || fail "$url ($*): expected [$expected...], got [$got]"
  echo "ok: $url ${*:+($*) }gives $got"
}

tls_certificates
tls=$SCRATCH/tls
trust=SSL_CERT_FILE=$tls/ca.pem
house='[{"name":"tower","sound":"","testing":0,"games":[]}]'

for cert in good expired elsewhere self; do
  tls_reply "$cert" house.json "$house"
  tls_serve "$cert" "$cert"
  printf -v "port_$cert" %s "$TLS_PORT"
done
# The bound of 64 KiB, by the announced length and by the end of the stream.
tls_reply good edge.json "$(printf '%*s' 65536 '')"
tls_reply good over.json "$(printf '%*s' 65537 '')"
printf 'HTTP/1.0 200 OK\r\n\r\n%*s' 65537 '' >"$tls/good/over_to_end.json"

echo "--- certificates"
fetch "status 200, ${#house} bytes" "https://127.0.0.1:$port_good/house.json" "$trust"
cmp -s body <(printf '%s' "$house") || fail "the body is the document served"
fetch "status 200" "https://localhost:$port_good/house.json" "$trust"
fetch "refused: SSL certificate problem: unable to get local issuer certificate" \
  "https://127.0.0.1:$port_good/house.json"
fetch "refused: SSL certificate problem: certificate has expired" \
  "https://127.0.0.1:$port_expired/house.json" "$trust"
fetch "refused: SSL: no alternative certificate subject name matches target host name '127.0.0.1'" \
  "https://127.0.0.1:$port_elsewhere/house.json" "$trust"
fetch "refused: SSL certificate problem: self-signed certificate" \
  "https://127.0.0.1:$port_self/house.json" "$trust"
# The authority in a folder of hashed names, as OpenSSL's SSL_CERT_DIR has it.
mkdir "$tls/hashed" && cp "$tls/ca.pem" "$tls/hashed/" && openssl rehash "$tls/hashed"
fetch "status 200" "https://127.0.0.1:$port_good/house.json" "SSL_CERT_DIR=$tls/hashed"
# A trust file that cannot be read trusts nothing.
fetch "refused: " "https://127.0.0.1:$port_good/house.json" "SSL_CERT_FILE=$tls/missing.pem"
fetch "refused: SSL certificate problem: unable to get local issuer certificate" \
  "https://127.0.0.1:$port_good/house.json" "SSL_CERT_FILE=$tls/self.pem"

echo "--- the bounds over HTTPS"
fetch "status 200, 65536 bytes" "https://127.0.0.1:$port_good/edge.json" "$trust"
fetch "refused: house document larger than 65536 bytes" \
  "https://127.0.0.1:$port_good/over.json" "$trust"
fetch "refused: house document larger than 65536 bytes" \
  "https://127.0.0.1:$port_good/over_to_end.json" "$trust"
# A server that takes the connection and never starts TLS.
_house_server stuck stuck_house_server.lua silent "$SCRATCH/stuck.port"
fetch "refused: timeout" "https://127.0.0.1:$(cat "$SCRATCH/stuck.port")/house.json" "$trust"

echo "--- redirects between HTTP and HTTPS"
_house_server moved hostile_house_server.lua moved "$SCRATCH/moved.port" \
  "https://localhost:$port_good/house.json"
moved=http://127.0.0.1:$(cat "$SCRATCH/moved.port")/gloam-manor-v2.json
fetch "status 200, ${#house} bytes" "$moved" "$trust"
fetch "refused: SSL certificate problem: unable to get local issuer certificate" "$moved"
printf '%s' "$house" >plain_house.json
_house_server plain house_server.lua "$PWD/plain_house.json" "$SCRATCH/plain.port" \
  "$SCRATCH/plain_requests"
plain=http://127.0.0.1:$(cat "$SCRATCH/plain.port")/gloam-manor-v2.json
printf 'HTTP/1.1 301 Moved Permanently\r\nLocation: %s\r\nContent-Length: 0\r\n\r\n' "$plain" \
  >"$tls/good/down.json"
fetch "refused: redirect away from https refused" "https://127.0.0.1:$port_good/down.json" \
  "$trust"
[ ! -s "$SCRATCH/plain_requests" ] || fail "the plain server was asked: $(cat "$SCRATCH/plain_requests")"
echo "ok: nothing was asked over plain HTTP"

echo "--- proxies"
fetch "status 200" "$plain"
fetch "refused: connection refused" "$plain" http_proxy=http://127.0.0.1:1
fetch "status 200" "$plain" http_proxy=http://127.0.0.1:1 no_proxy=127.0.0.1
fetch "refused: connection refused" "https://localhost:$port_good/house.json" "$trust" \
  https_proxy=http://127.0.0.1:1
fetch "status 200" "https://localhost:$port_good/house.json" "$trust" \
  https_proxy=http://127.0.0.1:1 no_proxy=localhost
