#!/bin/sh
# deb_member_modes.sh DEB...: sets the mode of every member of each .deb (an ar archive) to 0644,
# as dpkg-deb writes them. CPack takes these modes from the umask it runs under, which would make
# the package's bytes depend on it. Each ar member has a 60-byte header: name 16, time 12, owner
# 6, group 6, mode 8 and size 10 bytes, then 2; its data follows, padded to an even length.
set -eu
for deb in "$@"; do
  [ "$(head -c 8 "$deb")" = "!<arch>" ] || { echo "$deb is not an ar archive" >&2; exit 1; }
  total=$(stat -c %s "$deb")
  at=8
  while [ "$at" -lt "$total" ]; do
    size=$(dd if="$deb" bs=1 skip=$((at + 48)) count=10 2>/dev/null | tr -d ' ')
    printf '100644  ' | dd of="$deb" bs=1 seek=$((at + 40)) conv=notrunc 2>/dev/null
    at=$((at + 60 + size + size % 2))
  done
done
