-- The reference in docs/ cannot drift from the engine: every name of the live tqx namespace, with
-- its kind, must be documented there, and every name documented there must exist with that kind.
--
-- The reference marks each name on a line of its own, a heading or a list item, as
--   ### tqx.rest (function)
--   ### tqx.sound.gain (property, read-write)
--   - tqx.keys.KEY_A (constant key): 1
-- (docs/README.md explains the marking to authors). A key's value, when given, must match too.
local t = require("testlib")

local KINDS = {
  ["function"] = true, ["variable, read-write"] = true, ["variable, read-only"] = true,
  ["class"] = true, ["class, no constructor"] = true, ["method"] = true,
  ["property, read-write"] = true, ["property, read-only"] = true,
  ["table of constants"] = true, ["constant key"] = true,
}

-- The live namespace, walked through the metatables the binding layer builds. The debug library
-- sees past __metatable and into the closures that hold the member tables.
local function upvalue(f, n)
  local _, v = debug.getupvalue(f, n)
  return v
end

-- The metatable of the objects of class `name`, kept in the registry.
local function object_metatable(name)
  for _, v in pairs(debug.getregistry()) do
    if type(v) == "table" and rawget(v, "__name") == name and rawget(v, "__gc") then return v end
  end
end

local function walk()
  local live = {} -- name -> {kind = ..., value = ...}
  local function add(name, kind, value)
    t.eq(live[name], nil, "the live namespace names " .. name .. " once")
    live[name] = {kind = kind, value = value}
  end
  local function walk_variables(prefix, ns, constant_kind)
    local mt = debug.getmetatable(ns)
    local getters, setters = upvalue(mt.__index, 1), upvalue(mt.__newindex, 1)
    t.eq(type(getters), "table", prefix .. ": variable getters found")
    for name in pairs(getters) do
      if setters[name] then
        add(prefix .. "." .. name, "variable, read-write")
      else
        add(prefix .. "." .. name, constant_kind or "variable, read-only", ns[name])
      end
    end
  end

  walk_variables("tqx", tqx)
  for name, v in pairs(tqx) do
    local full = "tqx." .. name
    if type(v) == "function" then
      add(full, "function")
    elseif type(v) == "table" and rawget(debug.getmetatable(v) or {}, "__call") then
      local call = debug.getmetatable(v).__call
      -- A class without a constructor answers every call with an error naming the class.
      add(full, upvalue(call, 1) == name and "class, no constructor" or "class")
      local omt = object_metatable(name)
      t.truthy(omt, full .. ": the objects' metatable is registered")
      local methods, getters = upvalue(omt.__index, 1), upvalue(omt.__index, 2)
      local setters = upvalue(omt.__newindex, 1)
      for m in pairs(methods) do add(full .. ":" .. m, "method") end
      for p in pairs(getters) do
        add(full .. "." .. p, setters[p] and "property, read-write" or "property, read-only")
      end
      for p in pairs(setters) do
        t.truthy(getters[p], full .. "." .. p .. " can be read as well as written")
      end
    elseif type(v) == "table" then
      add(full, "table of constants")
      walk_variables(full, v, "constant key")
    else
      error("tqx." .. name .. " is a " .. type(v) .. ", a kind the reference has no word for")
    end
  end
  return live
end

-- The reference: every marked line of every docs/*.md.
local function read_reference(dir)
  local documented = {}
  local p = assert(io.popen('ls "' .. dir .. '"/*.md'))
  local files = {}
  for path in p:lines() do files[#files + 1] = path end
  p:close()
  t.truthy(#files > 0, "docs/ holds the reference's chapters")
  for _, path in ipairs(files) do
    local file = path:match("[^/]+$")
    local n = 0
    for line in io.lines(path) do
      n = n + 1
      local name, kind = line:match("^#+%s+(tqx[%w_.:]*)%s+%(([^)]+)%)%s*$")
      local value
      if not name then
        name, kind, value = line:match("^%-%s+(tqx[%w_.:]*)%s+%(([^)]+)%)%s*:?%s*(.-)%s*$")
      end
      if name then
        local where = file .. ":" .. n
        t.truthy(KINDS[kind], where .. ": " .. name .. " has a known kind, not \"" .. kind .. "\"")
        if documented[name] then
          error(where .. ": " .. name .. " is documented again (first at " ..
            documented[name].where .. ")")
        end
        documented[name] = {kind = kind, where = where, value = value ~= "" and value or nil}
      end
    end
  end
  return documented
end

local live = walk()
local documented = read_reference(os.getenv("TEST_SRC_DIR") .. "/docs")

local missing, stale, wrong = {}, {}, {}
for name, l in pairs(live) do
  local d = documented[name]
  if not d then
    missing[#missing + 1] = name .. " (" .. l.kind .. ")"
  elseif d.kind ~= l.kind then
    wrong[#wrong + 1] = d.where .. ": " .. name .. " is documented as " .. d.kind ..
      " but is " .. l.kind
  elseif d.value and tostring(l.value) ~= d.value then
    wrong[#wrong + 1] = d.where .. ": " .. name .. " is documented as " .. d.value ..
      " but is " .. tostring(l.value)
  end
end
for name, d in pairs(documented) do
  if not live[name] then stale[#stale + 1] = d.where .. ": " .. name .. " (" .. d.kind .. ")" end
end
table.sort(missing)
table.sort(stale)
table.sort(wrong)
local report = {}
if #missing > 0 then
  report[#report + 1] = "not in the reference:\n  " .. table.concat(missing, "\n  ")
end
if #stale > 0 then
  report[#report + 1] = "in the reference but not in tqx:\n  " .. table.concat(stale, "\n  ")
end
if #wrong > 0 then
  report[#report + 1] = "documented wrongly:\n  " .. table.concat(wrong, "\n  ")
end
if #report > 0 then error(table.concat(report, "\n"), 0) end

-- The walk itself must see the whole namespace: a few names of each kind, as a floor.
local kinds_seen = {}
for _, l in pairs(live) do kinds_seen[l.kind] = true end
for kind in pairs(KINDS) do t.truthy(kinds_seen[kind] or kind == "variable, read-only",
  "the walk found a " .. kind) end

-- The large-print view's functions are held to the same rule: walked, and documented as functions.
for _, name in ipairs({"tqx.show_status", "tqx.show_title", "tqx.show_line"}) do
  t.eq(live[name] and live[name].kind, "function", name .. " is in the live namespace")
  t.eq(documented[name] and documented[name].kind, "function", name .. " is in the reference")
end
