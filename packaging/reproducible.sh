#!/usr/bin/env bash
# Builds the Debian package of the current commit twice, in two different folders a while apart,
# the second with another time zone, locale and umask, and compares the two: the same bytes, or an account of what differs (diffoscope's when it is
# installed). Exit status 0 when the packages are identical.
#
#   packaging/reproducible.sh [--debian] [WORK_FOLDER]   (default: a new temporary folder, kept)
#
# Without --debian the quick package (CPack) is built; with it, every binary package through
# debian/ (packaging/debian_build.sh, the build-time tests included), each compared by name.
#
# GLOAM_BUILD_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
debian=
if [ "${1:-}" = --debian ]; then debian=1; shift; fi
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
  if [ -n "$debian" ]; then
    (cd "$dir" && bash packaging/debian_build.sh -us -uc -b "-j$jobs") >"$dir.log" 2>&1 ||
      { echo "the build in $dir failed: see $dir.log" >&2; exit 2; }
    ls "$dir"/out/debian/*.deb
    return
  fi
  {
    cmake -S "$dir" -B "$dir/out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    cmake --build "$dir/out" -j "$jobs"
    cmake --build "$dir/out" --target package
  } >"$dir.log" 2>&1 || { echo "the build in $dir failed: see $dir.log" >&2; exit 2; }
  ls "$dir"/out/gloam-manor_*.deb
}

mapfile -t firsts < <(build "$work/first/gloam-manor")
# A later time, a longer and different path, another zone, locale and umask: none may show in the
# packages.
sleep 2
mapfile -t seconds < <(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/second-build-elsewhere/src")
((${#firsts[@]} > 0 && ${#firsts[@]} == ${#seconds[@]})) ||
  { echo "the builds made different packages: ${firsts[*]} | ${seconds[*]}" >&2; exit 2; }

status=0
for i in "${!firsts[@]}"; do
  first=${firsts[$i]} second=${seconds[$i]}
  [ "$(basename "$first")" = "$(basename "$second")" ] ||
    { echo "the builds made different packages: $first $second" >&2; exit 2; }
  if cmp -s "$first" "$second"; then
    echo "identical: $(basename "$first") $(sha256sum <"$first" | cut -d' ' -f1)"
    continue
  fi
  status=1
  echo "the two packages differ: $first $second" >&2
  name=$(basename "$first" .deb)
  if command -v diffoscope >/dev/null 2>&1; then
    diffoscope --text "$work/$name.diffoscope.txt" "$first" "$second" || true
    head -n 200 "$work/$name.diffoscope.txt" >&2
  else
    mkdir -p "$work/$name.a" "$work/$name.b"
    dpkg-deb -R "$first" "$work/$name.a"
    dpkg-deb -R "$second" "$work/$name.b"
    diff -r "$work/$name.a" "$work/$name.b" >&2 || true
  fi
done
exit "$status"
