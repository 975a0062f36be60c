#!/usr/bin/env bash
# Builds the Debian packages of the working tree through debian/ (debhelper and the game's CMake),
# as a distribution builds them, in out/debian/ so that the tree itself stays clean:
#
#   packaging/debian_build.sh [dpkg-buildpackage options]   (default: -us -uc -b)
#
# The files git knows, as they are now (changes not yet committed included), are copied to
# out/debian/gloam-manor-VERSION/ and built there; the packages land in out/debian/. A source
# package needs the upstream tarball of a commit: tools/release.sh makes it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
upstream=${version%-*}
out=$src/out/debian
tree=$out/gloam-manor-$upstream
rm -rf "$tree"
mkdir -p "$tree"
# (A tree that is no git checkout, unpacked from an archive, is copied whole but for out/.)
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
  done | tar --null --no-recursion -T - -cf - | tar -xf - -C "$tree")
else
  (cd "$src" && tar --exclude=./out -cf - .) | tar -xf - -C "$tree"
fi
(($# > 0)) || set -- -us -uc -b
cd "$tree"
dpkg-buildpackage "$@"
echo "Built in $out:"
ls "$out"/*_"$version"_*.deb
