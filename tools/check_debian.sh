#!/usr/bin/env bash
# Whether debian/control can build what tools/setup.sh builds: every library (-dev package) and
# build tool of its "play" list is in the source package's Build-Depends. Prints what is missing
# and fails then, so that a new dependency reaches the Debian package with the commit that adds it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
# The tools the build runs (the rest of the list is compilers, which build-essential brings, and
# what only playing needs).
tools="cmake pkg-config luajit lua-dkjson sox libsox-fmt-all ffmpeg espeak-ng"
build_depends=$(awk '
  /^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
  on && /^[ \t]/ { print; next }
  { on = 0 }' "$src/debian/control" | tr ',' '\n' | sed -E 's/[[(<].*//; s/[[:space:]]//g' | grep -v '^$')
missing=()
for p in $(bash "$src/tools/setup.sh" play --list); do
  case " $tools " in *" $p "*) ;; *) [[ $p == *-dev ]] || continue ;; esac
  grep -Fxq -- "$p" <<<"$build_depends" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "debian/control's Build-Depends lack what tools/setup.sh builds with: ${missing[*]}" >&2
  exit 1
fi
echo "ok: debian/control's Build-Depends hold every library and build tool of tools/setup.sh"
