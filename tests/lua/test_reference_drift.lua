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

-- The live namespace, as the binding layer recorded it while registering (its registry table of
-- scopes, each with its members and their kinds), cross-checked against the tables scripts see.
local registered = debug.getregistry()["binding.registered"]

local function walk()
  local live = {} -- name -> {kind = ..., value = ...}
  local function add(name, kind, value)
    t.eq(live[name], nil, "the live namespace names " .. name .. " once")
    live[name] = {kind = kind, value = value}
  end
  t.eq(type(registered), "table", "the binding records what it registers")
  local function walk_scope(path, scope_table, constant_kind)
    local scope = registered[path]
    t.eq(type(scope), "table", path .. " is recorded")
    -- A C function set straight into the table, not through the builder, is not recorded; it is
    -- still a function. Anything else there must have been registered.
    for name, value in pairs(scope_table) do
      if not scope.members[name] then
        t.eq(type(value), "function", path .. "." .. name .. " is a function or was registered")
        add(path .. "." .. name, "function")
      end
    end
    for name, kind in pairs(scope.members) do
      local full = path .. "." .. name
      local value = scope_table[name]
      if kind == "function" then
        t.eq(type(value), "function", full .. " is a function")
        add(full, "function")
      elseif kind == "variable" then
        add(full, "variable, read-write")
      elseif kind == "read-only variable" then
        add(full, constant_kind or "variable, read-only", value)
      elseif kind == "namespace" then
        t.eq(type(value), "table", full .. " is a table")
        add(full, "table of constants")
        walk_scope(full, value, "constant key")
      elseif kind == "class" then
        t.eq(type(value), "table", full .. " is a table")
        local class = registered[full]
        t.eq(class and class.kind, "class", full .. " is recorded as a class")
        add(full, class.constructor and "class" or "class, no constructor")
        for member, member_kind in pairs(class.members) do
          if member_kind == "method" then
            add(full .. ":" .. member, "method")
          elseif member_kind == "property" then
            add(full .. "." .. member, "property, read-write")
          elseif member_kind == "read-only property" then
            add(full .. "." .. member, "property, read-only")
          else
            error(full .. "." .. member .. " is a " .. member_kind ..
              ", a kind the reference has no word for")
          end
        end
      else
        error(full .. " is a " .. kind .. ", a kind the reference has no word for")
      end
    end
  end
  walk_scope("tqx", tqx)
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
