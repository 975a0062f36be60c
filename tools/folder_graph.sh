#!/usr/bin/env bash
# Prints which folders of corelib/ include which, from the #include lines, and fails on a pair of
# folders that include each other.
#   tools/folder_graph.sh          one line per edge: "from -> to (files)", files = how many
#                                  files of "from" include something of "to"; then the folders
#                                  in an order where each includes only those before it
#   tools/folder_graph.sh --dot    the same graph for Graphviz (dot -Tsvg)
# Exit status 1 when two folders include each other (each such pair is named on stderr).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
format="text"
case "${1:-}" in
--dot) format="dot" ;;
"") ;;
*)
    echo "usage: $0 [--dot]" >&2
    exit 2
    ;;
esac

cd "$root"
# One "from to file" row per file and folder it reaches; a file counts once per folder.
edges="$(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"corelib/[^/"]+/' corelib \
    --include='*.h' --include='*.cpp' |
    sed -E 's#^corelib/([^/]+)/([^:]*):.*"corelib/([^/"]+)/.*#\1 \3 \1/\2#' |
    awk '$1 != $2' | sort -u |
    awk '{ n[$1 " " $2]++ } END { for (e in n) print e, n[e] }' | sort)"

if [[ $format == dot ]]; then
    echo "digraph corelib {"
    echo "  rankdir=BT; node [shape=box];"
    while read -r from to count; do
        [[ -n $from ]] && echo "  \"$from\" -> \"$to\" [label=$count];"
    done <<<"$edges"
    echo "}"
else
    while read -r from to count; do
        [[ -n $from ]] && echo "$from -> $to ($count)"
    done <<<"$edges"
    pairs="$(find corelib -mindepth 1 -maxdepth 1 -type d -printf '%f %f\n'
        awk 'NF { print $2, $1 }' <<<"$edges")"
    if order="$(tsort <<<"$pairs" 2>/dev/null)"; then
        echo "layers, lowest first: $(tr '\n' ' ' <<<"$order" | sed 's/ $//')"
    else
        echo "layers: none, the folders include each other in a circle"
    fi
fi

status=0
while read -r from to count; do
    [[ -z $from ]] && continue
    if [[ "$from" < "$to" ]] && grep -qx "$to $from [0-9]*" <<<"$edges"; then
        echo "folders include each other: $from <-> $to" >&2
        status=1
    fi
done <<<"$edges"
exit "$status"
