#!/usr/bin/env bash
# Makes the upstream release tarball of a commit, as debian/watch finds it on the release page:
#   tools/release.sh [REF [OUT_FOLDER]]   (default: the tag v<VERSION> of packaging/changelog's
#                                          newest entry, else HEAD; out/release)
# writes OUT_FOLDER/gloam-manor-VERSION.tar.xz (the tree under gloam-manor-VERSION/, the same
# bytes for the same commit) and, beside it, the name dpkg-source looks for,
# gloam-manor_VERSION.orig.tar.xz. The version is that of the commit's packaging/changelog.
# Everything but debian/ is in it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)
ref=${1:-}
if [ -z "$ref" ]; then
  if git -C "$src" rev-parse -q --verify "refs/tags/v$version" >/dev/null; then ref=v$version; else ref=HEAD; fi
fi
version=$(git -C "$src" show "$ref:packaging/changelog" | dpkg-parsechangelog -l - -S Version)
out=${2:-$src/out/release}
mkdir -p "$out"
name=gloam-manor-$version
# git archive gives every file the commit's time and fixed modes; xz's output depends only on its
# input and level. debian/ is the distribution's, not the release's: it is left out.
git -C "$src" archive --format=tar --prefix="$name/" "$ref" -- . ':(exclude)debian' |
  xz -9 -T1 >"$out/$name.tar.xz.new"
mv "$out/$name.tar.xz.new" "$out/$name.tar.xz"
ln -sfn "$name.tar.xz" "$out/gloam-manor_$version.orig.tar.xz"
echo "$out/$name.tar.xz ($ref, $(git -C "$src" rev-parse --short "$ref^{commit}"))"
