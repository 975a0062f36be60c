#!/usr/bin/env bash
# The bytecode linked into the program is the same on every compilation: each embedded module,
# compiled twice more, gives exactly the bytes the build linked. Table constructors with many
# keys (whose stored order once followed LuaJIT's per-process string hash) come out the same on
# every run, and the bytecode still builds the same tables as the source.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

scratch
embedded=$(dirname "$GAME_DIR")/embedded
tool=$SRC_DIR/tools/bytecode.lua
[[ -f $embedded/globals.c ]] || fail "no embedded bytecode in $embedded"

# compile NAME SOURCE OUT: as the build compiles an embedded module.
compile() { (cd "$SRC_DIR" && luajit "$tool" -g -n "$1" "$2" "$3"); }

modules=("dkjson /usr/share/lua/5.1/dkjson.lua")
for f in "$SRC_DIR"/shell/*.lua; do modules+=("$(basename "$f" .lua) shell/$(basename "$f")"); done
for entry in "${modules[@]}"; do
  read -r name src <<<"$entry"
  for run in 1 2; do
    compile "$name" "$src" "$SCRATCH/$name.$run.c"
    cmp -s "$embedded/$name.c" "$SCRATCH/$name.$run.c" ||
      fail "$name: compilation $run differs from the linked bytecode"
  done
  echo "ok: $name compiles to the linked bytes, twice"
done

# A module of many keyed constants: five compilations, one result, the same tables.
cat >keys.lua <<'LUA'
local t = {alpha = 1, beta = "b", gamma = true, delta = false, [7] = 2.5, eps = -3, zeta = "z",
  eta = 1e300, theta = 0x7fffffff, iota = "i", kappa = 0.5, lambda = "l", [2 ^ 40] = "big"}
local u = {1, 2, "x", a = "A", b = "B", c = "C", d = "D", e = "E", f = "F", g = "G", h = "H"}
local out = {}
for k, v in pairs(t) do out[#out + 1] = tostring(k) .. "=" .. tostring(v) end
for k, v in pairs(u) do out[#out + 1] = "u." .. tostring(k) .. "=" .. tostring(v) end
table.sort(out)
return table.concat(out, ",")
LUA
for run in 1 2 3 4 5; do luajit "$tool" -g keys.lua "keys.$run.raw"; done
assert_eq 1 "$(sha256sum keys.*.raw | cut -d' ' -f1 | sort -u | wc -l)" "distinct results of five compilations"
assert_eq "$(luajit -e 'print(dofile("keys.lua"))')" "$(luajit -e 'print(dofile("keys.1.raw"))')" \
  "the tables the bytecode builds"
