-- A minigame is a guest of the shell: what it changes of the script world is put back when it
-- ends, however it ends, and what it made is then left to the collector (its memory, files,
-- sockets, sounds and keyboards go with their objects).
--
-- The world is every table reachable from the globals (the libraries, the namespace, the shell's
-- data, the loaded and preloaded modules, each table's metatable) with the metatables of strings
-- and of the other plain values. A snapshot keeps each table's contents; restoring puts them
-- back in place, so the shell's own references to these tables stay good. Weak tables are left
-- out: a copy would keep their contents alive.
local M = {}

-- Taken now, before any game can change them.
local next, type, rawset = next, type, rawset
local getmetatable, setmetatable = debug.getmetatable, debug.setmetatable
local registry = debug.getregistry()
local root = _G
local plain_samples = {"", 0, true, print, coroutine.create(print)}

local function weak(meta)
  return type(meta) == "table" and meta.__mode ~= nil
end

-- snapshot(): the world as it is now.
function M.snapshot()
  local tables = {}
  local stack = {root, registry._LOADED, registry._PRELOAD, registry["FILE*"]}
  local n = #stack
  for _, sample in next, plain_samples do
    n = n + 1
    stack[n] = getmetatable(sample)
  end
  while n > 0 do
    local t = stack[n]
    stack[n] = nil
    n = n - 1
    if type(t) == "table" and not tables[t] then
      local meta = getmetatable(t)
      local copy = {}
      tables[t] = {copy = copy, meta = meta}
      if not weak(meta) then
        for k, v in next, t do
          copy[k] = v
          if type(k) == "table" then n = n + 1; stack[n] = k end
          if type(v) == "table" then n = n + 1; stack[n] = v end
        end
      end
      if type(meta) == "table" then n = n + 1; stack[n] = meta end
    end
  end
  local plain = {}
  for i, sample in next, plain_samples do plain[i] = getmetatable(sample) or false end
  return {tables = tables, plain = plain}
end

-- restore(world): puts back what snapshot() saw: each table's metatable and contents, and the
-- plain values' metatables.
function M.restore(world)
  for i, sample in next, plain_samples do setmetatable(sample, world.plain[i] or nil) end
  for t, kept in next, world.tables do
    setmetatable(t, kept.meta)
    if not weak(kept.meta) then
      local copy = kept.copy
      for k in next, t do
        if copy[k] == nil then rawset(t, k, nil) end
      end
      for k, v in next, copy do rawset(t, k, v) end
    end
  end
end

return M
