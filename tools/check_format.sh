#!/usr/bin/env bash
# Fails, naming the files, when a C++ source here is not laid out as .clang-format says.
#   tools/check_format.sh        check
#   tools/check_format.sh --fix  rewrite the files that drift
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 77; }
mapfile -d '' files < <(find . -path './out*' -prune -o -path './.git' -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print0 | sort -z)
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
drift=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || drift+=("${f#./}")
done
if ((${#drift[@]})); then
  printf 'not in the project'"'"'s layout (tools/check_format.sh --fix mends them):\n' >&2
  printf '  %s\n' "${drift[@]}" >&2
  exit 1
fi
echo "${#files[@]} files in the project's layout"
