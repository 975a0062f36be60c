-- Compiles a Lua module to LuaJIT bytecode exactly as "luajit -b" does, but with the same bytes on
-- every run.
--
-- LuaJIT seeds its string hash afresh in every process, and its bytecode writer stores the keyed
-- part of a constant table (a constructor such as {name = "porch", testing = 1}) in the order of
-- that table's hash slots: the same source gives differently ordered key/value pairs on each run.
-- The loader inserts the pairs into a new table one by one, so their order carries no meaning;
-- here every such table's pairs are sorted by their encoded key before the output is written.
--
-- Usage: luajit tools/bytecode.lua [the options of luajit -b] input output

local byte, sub = string.byte, string.sub

-- A reader over the dump string s from position pos: uleb128 numbers and raw bytes.
local function reader(s, pos)
  local r = {}
  function r.uleb()
    local v, shift = 0, 1
    while true do
      local b = byte(s, pos)
      if not b then error("bytecode dump ends early") end
      pos = pos + 1
      v = v + (b % 128) * shift
      if b < 128 then return v end
      shift = shift * 128
    end
  end
  function r.skip(n) pos = pos + n end
  function r.pos() return pos end
  return r
end

-- One constant of a table template: its type tag (strings of length n are tagged 5 + n,
-- integers 3, numbers 4 as two words), skipped whole.
local function skip_ktabk(r)
  local tp = r.uleb()
  if tp >= 5 then
    r.skip(tp - 5)
  elseif tp == 3 then
    r.uleb()
  elseif tp == 4 then
    r.uleb(); r.uleb()
  end
end

-- The garbage-collected constants of one prototype, from pos, with every table template's keyed
-- pairs in sorted order; returns the rewritten section and the position after it.
local function canonical_kgc(s, pos, count)
  local r, out = reader(s, pos), {}
  for _ = 1, count do
    local start = r.pos()
    local tp = r.uleb()
    if tp >= 5 then
      r.skip(tp - 5)
      out[#out + 1] = sub(s, start, r.pos() - 1)
    elseif tp == 1 then
      local narray, nhash = r.uleb(), r.uleb()
      for _ = 1, narray do skip_ktabk(r) end
      out[#out + 1] = sub(s, start, r.pos() - 1)
      local pairs_ = {}
      for _ = 1, nhash do
        local k0 = r.pos()
        skip_ktabk(r)
        local v0 = r.pos()
        skip_ktabk(r)
        pairs_[#pairs_ + 1] = {key = sub(s, k0, v0 - 1), pair = sub(s, k0, r.pos() - 1)}
      end
      table.sort(pairs_, function(a, b) return a.key < b.key end)
      for _, p in ipairs(pairs_) do out[#out + 1] = p.pair end
    elseif tp == 2 or tp == 3 then
      r.uleb(); r.uleb()
      out[#out + 1] = sub(s, start, r.pos() - 1)
    elseif tp == 4 then
      r.uleb(); r.uleb(); r.uleb(); r.uleb()
      out[#out + 1] = sub(s, start, r.pos() - 1)
    else
      out[#out + 1] = sub(s, start, r.pos() - 1)
    end
  end
  return table.concat(out), r.pos()
end

-- The whole dump: a header (with the chunk name unless stripped), then each prototype preceded by
-- its length, then a zero. Only the constants section of a prototype changes, never its length.
local function canonical(s)
  if sub(s, 1, 3) ~= "\27LJ" then error("not a LuaJIT bytecode dump") end
  local r = reader(s, 5)
  local flags = r.uleb()
  local stripped = flags % 4 >= 2
  if not stripped then r.skip(r.uleb()) end
  local out = {sub(s, 1, r.pos() - 1)}
  while true do
    local at = r.pos()
    local len = r.uleb()
    if len == 0 then
      out[#out + 1] = sub(s, at)
      break
    end
    local body = r.pos()
    local p = reader(s, body + 4) -- flags, parameters, frame size, upvalues: one byte each
    local sizeuv = byte(s, body + 3)
    local sizekgc = p.uleb()
    p.uleb() -- numeric constants
    local sizebc = p.uleb()
    if not stripped then
      local sizedbg = p.uleb()
      if sizedbg > 0 then p.uleb(); p.uleb() end
    end
    p.skip(sizebc * 4 + sizeuv * 2)
    local kgc, after = canonical_kgc(s, p.pos(), sizekgc)
    out[#out + 1] = sub(s, at, p.pos() - 1) .. kgc .. sub(s, after, body + len - 1)
    r.skip(len)
  end
  return table.concat(out)
end

local dump = string.dump
string.dump = function(f, strip) return canonical(dump(f, strip)) end
require("jit.bcsave").start(...)
