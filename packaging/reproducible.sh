#!/usr/bin/env bash
# Builds the Debian package of the current commit twice, in two different folders a while apart,
# the second with another time zone, locale and umask, and compares the two: the same bytes, or an account of what differs (diffoscope's when it is
# installed). Exit status 0 when the packages are identical.
#
#   packaging/reproducible.sh [WORK_FOLDER]   (default: a new temporary folder, kept afterwards)
#
# GLOAM_BUILD_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/gloam-reproducible.XXXXXX")}
mkdir -p "$work"
work=$(cd "$work" && pwd)
jobs=${GLOAM_BUILD_JOBS:-4}
commit=$(git -C "$src" rev-parse HEAD)
echo "Building $commit twice under $work"

# build FOLDER: the committed tree unpacked in FOLDER, built and packed there; prints the package.
build() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  git -C "$src" archive --format=tar "$commit" | tar -x -C "$dir"
  {
    cmake -S "$dir" -B "$dir/out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    cmake --build "$dir/out" -j "$jobs"
    cmake --build "$dir/out" --target package
  } >"$dir.log" 2>&1 || { echo "the build in $dir failed: see $dir.log" >&2; exit 2; }
  ls "$dir"/out/gloam-manor_*.deb
}

first=$(build "$work/first/gloam-manor")
# A later time, a longer and different path, another zone, locale and umask: none may show in the
# package.
sleep 2
second=$(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/second-build-elsewhere/src")

if cmp -s "$first" "$second"; then
  echo "identical: $(basename "$first") $(sha256sum <"$first" | cut -d' ' -f1)"
  exit 0
fi
echo "the two packages differ: $first $second" >&2
if command -v diffoscope >/dev/null 2>&1; then
  diffoscope --text "$work/diffoscope.txt" "$first" "$second" || true
  head -n 200 "$work/diffoscope.txt" >&2
else
  mkdir -p "$work/a" "$work/b"
  dpkg-deb -R "$first" "$work/a"
  dpkg-deb -R "$second" "$work/b"
  diff -r "$work/a" "$work/b" >&2 || true
fi
exit 1
