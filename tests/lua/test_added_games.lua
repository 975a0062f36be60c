-- Adding a shared game from its file, as the shell does at start: a good file is added, a newer
-- one replaces it, and every hostile or unfit file is refused with its sentence, leaving what was
-- installed as it was and nothing written outside the game's folders. Archives are written here
-- byte by byte, so that each holds exactly the entry under test.
local t = require("testlib")
package.path = os.getenv("TEST_SRC_DIR") .. "/extras/?;" .. package.path
json = require("dkjson")
lfs = require("lfs")
house = {{name = "porch", sound = "", testing = 0, games = {{name = "ring_toss", testing = false}}}}
local added = require("added_games")
local scratch = os.getenv("TEST_SCRATCH")

local data = tqx.get_data_path("3QX Solutions", "Gloam Manor")
-- The rig gives every test a data folder of its own.
t.truthy(data ~= "" and not data:find(os.getenv("TEST_SRC_DIR"), 1, true), "a data folder")

-- One ustar entry: a 512-byte header and the data padded to 512 bytes.
local function octal(n, width)
  return string.format("%0" .. (width - 1) .. "o", n) .. "\0"
end
local function pad(s, width)
  return s .. string.rep("\0", width - #s)
end
local function entry(name, body, o)
  o = o or {}
  body = body or ""
  local size = o.size or #body
  local header = pad(name, 100) .. octal(o.mode or 420, 8) .. octal(0, 8) .. octal(0, 8) ..
    octal(size, 12) .. octal(0, 12) .. "        " .. (o.type or "0") .. pad(o.link or "", 100) ..
    "ustar\00000" .. pad("", 32) .. pad("", 32) .. octal(0, 8) .. octal(0, 8) .. pad("", 155)
  header = pad(header, 512)
  local sum = 0
  for i = 1, 512 do sum = sum + header:byte(i) end
  header = header:sub(1, 148) .. string.format("%06o", sum) .. "\0 " .. header:sub(157)
  if o.header_only then return header end
  return header .. body .. string.rep("\0", (512 - #body % 512) % 512)
end
local function manifest(fields)
  local m = {format = 1, id = "cobweb_sweep", name = "cobweb sweep", version = "1.0",
    author = "Ann", description = "Sweep the webs.", needs = {tqx = 1, kit = 1}}
  for k, v in pairs(fields or {}) do m[k] = v end
  return entry("manifest.json", json.encode(m, {}))
end
local game_lua = entry("game.lua", "function run_game_cobweb_sweep() return false end\n")
local sound = entry("sounds/web.opus", "OggS-not-checked-here")
local finish = string.rep("\0", 1024)

local n = 0
local function archive(...)
  n = n + 1
  local path = scratch .. "/case" .. n .. ".gloamgame"
  t.write_file(path, table.concat({...}) .. finish)
  return path
end
local function gzipped(path)
  t.eq(t.run("gzip -n -f '" .. path .. "'"), 0, "gzip " .. path)
  return path .. ".gz"
end

-- Every file under the data folder and the scratch folder's escape targets, with its size.
local function snapshot()
  local seen = {}
  local function walk(folder)
    for entry_name in lfs.dir(folder) do
      if entry_name ~= "." and entry_name ~= ".." then
        local path = folder .. "/" .. entry_name
        local mode = lfs.symlinkattributes(path, "mode")
        seen[path] = mode == "file" and t.read_file(path) or mode
        if mode == "directory" then walk(path) end
      end
    end
  end
  walk(data:sub(1, -2))
  return seen
end
local function same(a, b, what)
  for path, value in pairs(a) do t.eq(b[path], value, what .. ": " .. path .. " is kept") end
  for path in pairs(b) do t.truthy(a[path] ~= nil, what .. ": nothing new at " .. path) end
end

do -- a good file is added, and found with its manifest's texts
  local ok, text = added.add(archive(manifest(), game_lua, entry("sounds/", "", {type = "5"}),
    sound, entry("locale/", "", {type = "5"}), entry("locale/es/", "", {type = "5"}),
    entry("locale/es/LC_MESSAGES/cobweb_sweep.mo", "catalog bytes")))
  t.eq(text, "Added the game cobweb sweep by Ann, version 1.0. You find it in Single game play, " ..
    "in the room Added games.", "the player hears the game was added")
  t.eq(ok, true, "the game is added")
  local list = added.list()
  t.eq(#list, 1, "one added game")
  t.eq(list[1].name, "cobweb sweep", "its name")
  t.eq(list[1].description, "Sweep the webs.", "its description")
  t.eq(t.read_file(list[1].folder .. "/sounds/web.opus"), "OggS-not-checked-here", "its sound")
  t.eq(t.read_file(list[1].folder .. "/locale/es/LC_MESSAGES/cobweb_sweep.mo"), "catalog bytes",
    "its catalog, where the kit looks for an added game's")
  added.prepare(list[1])
  t.eq(require("minigame_file").locale_folder("cobweb_sweep"), list[1].folder .. "/locale",
    "the kit is pointed at the added game's own catalogs")
  t.truthy(t.read_file("errors.log"):find("Added the game cobweb_sweep version 1.0 from ", 1,
    true), "the log says so")
end

-- A saved score that must outlive every refusal and the update.
lfs.mkdir(data .. "saves")
lfs.mkdir(data .. "saves/cobweb_sweep")
t.write_file(data .. "saves/cobweb_sweep/saved.json", '{"best":7}')

local refused = "The game file %s was not added: "
local big = string.rep("\0", 1024 * 1024)
local cases = {
  {"a path climbing out", function()
    return archive(manifest(), game_lua, entry("../escaped.txt", "x"))
  end, "it holds a file that would be written outside its own folder."},
  {"a path climbing out of sounds", function()
    return archive(manifest(), game_lua, entry("sounds/../../escaped.txt", "x"))
  end, "it holds a file that would be written outside its own folder."},
  {"an absolute path", function()
    return archive(manifest(), game_lua, entry(scratch .. "/escaped.txt", "x"))
  end, "it holds a file that would be written outside its own folder."},
  {"a symbolic link", function()
    return archive(manifest(), game_lua, entry("sounds/web.opus", "", {type = "2",
      link = "/etc/passwd"}))
  end, "it holds a link."},
  {"a hard link", function()
    return archive(manifest(), game_lua, entry("sounds/web.opus", "", {type = "1",
      link = "game.lua"}))
  end, "it holds a link."},
  {"a device", function()
    return archive(manifest(), game_lua, entry("sounds/web.opus", "", {type = "3"}))
  end, "it holds a device or a pipe."},
  {"a pipe", function()
    return archive(manifest(), game_lua, entry("sounds/web.opus", "", {type = "6"}))
  end, "it holds a device or a pipe."},
  {"a file other than the game's", function()
    return archive(manifest(), game_lua, entry("run_me.sh", "rm -rf ~"))
  end, "it holds a file a game may not hold."},
  {"a folder other than sounds", function()
    return archive(manifest(), game_lua, entry("extras/", "", {type = "5"}))
  end, "it holds a file a game may not hold."},
  {"a catalog outside LC_MESSAGES", function()
    return archive(manifest(), game_lua, entry("locale/es/cobweb_sweep.mo", "x"))
  end, "it holds a file a game may not hold."},
  {"a catalog that is no .mo file", function()
    return archive(manifest(), game_lua, entry("locale/es/LC_MESSAGES/run_me.sh", "x"))
  end, "it holds a file a game may not hold."},
  {"a catalog under an odd language name", function()
    return archive(manifest(), game_lua, entry("locale/e s/LC_MESSAGES/cobweb_sweep.mo", "x"))
  end, "it holds a file a game may not hold."},
  {"a catalog climbing out", function()
    return archive(manifest(), game_lua, entry("locale/../../LC_MESSAGES/cobweb_sweep.mo", "x"))
  end, "it holds a file that would be written outside its own folder."},
  {"a huge catalog", function()
    return archive(manifest(), game_lua, entry("locale/es/LC_MESSAGES/cobweb_sweep.mo", "",
      {size = 2 * 1024 * 1024, header_only = true}))
  end, "it is too large."},
  {"a hidden sound", function()
    return archive(manifest(), game_lua, entry("sounds/.hidden", "x"))
  end, "it holds a file a game may not hold."},
  {"a file held twice", function()
    return archive(manifest(), game_lua, game_lua)
  end, "it holds a file a game may not hold."},
  {"no game", function() return archive(manifest(), sound) end,
    "it holds no manifest or no game."},
  {"not an archive", function()
    local path = scratch .. "/text.gloamgame"
    t.write_file(path, "just some text, not a game\n")
    return path
  end, "it is not a game file, or it is damaged."},
  {"a huge entry", function()
    return archive(manifest(), game_lua, entry("sounds/web.opus", "", {size = 40 * 1024 * 1024,
      header_only = true}))
  end, "it is too large."},
  {"a bomb: 160 MiB of sounds in a small file", function()
    local path = scratch .. "/bomb.gloamgame"
    local pipe = io.popen("gzip -1 -n > '" .. path .. "'", "w")
    pipe:write(manifest(), game_lua)
    for i = 1, 5 do
      -- Each sound is within the bound for one file; together they pass the bound for all.
      pipe:write(entry("sounds/s" .. i .. ".opus", "", {size = 32 * 1024 * 1024,
        header_only = true}))
      for _ = 1, 32 do pipe:write(big) end
    end
    pipe:write(finish)
    pipe:close()
    return path
  end, "it is too large."},
  {"too many files", function()
    local parts = {manifest(), game_lua}
    for i = 1, 1001 do parts[#parts + 1] = entry("sounds/s" .. i .. ".opus", "x") end
    return archive(unpack(parts))
  end, "it is too large."},
  {"a manifest that is not JSON", function()
    return archive(entry("manifest.json", "{name = cobweb"), game_lua)
  end, "its manifest is damaged."},
  {"a manifest with a path for an id", function()
    return archive(manifest({id = "../cobweb"}), game_lua)
  end, "its manifest gives no id of lower-case letters, digits and underscores."},
  {"a manifest without a version", function()
    return archive(manifest({version = "new"}), game_lua)
  end, "its manifest gives no version of numbers and dots, such as 1.2."},
  {"a file of a later format", function()
    return archive(manifest({version = "2.0", format = 2}), game_lua)
  end, "it is made for a newer Gloam Manor (file format 2; this one reads 1)."},
  {"a game for a newer namespace", function()
    return archive(manifest({version = "2.0", needs = {tqx = 99, kit = 1}}), game_lua)
  end, "cobweb sweep needs a newer Gloam Manor (namespace version 99; this one has 3)."},
  {"a game for a newer kit", function()
    return archive(manifest({version = "2.0", needs = {tqx = 1, kit = 99}}), game_lua)
  end, "cobweb sweep needs a newer Gloam Manor (kit version 99; this one has 2)."},
  {"the same version again", function() return archive(manifest(), game_lua) end,
    "version 1.0 of cobweb sweep is already added, and this file holds version 1.0."},
  {"an older version", function() return archive(manifest({version = "0.9"}), game_lua) end,
    "version 1.0 of cobweb sweep is already added, and this file holds version 0.9."},
  {"a game of the house's", function()
    return archive(manifest({id = "ring_toss", version = "9"}), game_lua)
  end, "the house already has a game called ring toss."},
}
for _, case in ipairs(cases) do
  local what, make, why = case[1], case[2], case[3]
  local path = make()
  if what == "a huge entry" then path = gzipped(path) end
  local before = snapshot()
  local ok, text = added.add(path)
  t.eq(ok, false, what .. " is refused")
  t.eq(text, string.format(refused, path:match("[^/]+$")) .. why, what .. ": the sentence")
  same(before, snapshot(), what)
  t.eq(lfs.attributes(scratch .. "/escaped.txt", "mode"), nil, what .. ": nothing escaped")
  t.truthy(t.read_file("errors.log"):find("Could not add the game file " .. path .. ": " ..
    why:sub(1, -2), 1, true), what .. ": the refusal is logged")
end

do -- a newer version replaces the old one and keeps the saved data
  local ok, text = added.add(archive(manifest({version = "1.10", description = "New webs."}),
    game_lua))
  t.eq(ok, true, "a newer version is added")
  t.eq(text, "Updated the game cobweb sweep from version 1.0 to 1.10.", "the player hears it")
  local list = added.list()
  t.eq(#list, 1, "still one game")
  t.eq(list[1].version, "1.10", "the new version is installed")
  t.eq(list[1].description, "New webs.", "with its new manifest")
  t.eq(lfs.attributes(list[1].folder .. "/sounds", "mode"), nil, "the old version's files are gone")
  t.eq(t.read_file(data .. "saves/cobweb_sweep/saved.json"), '{"best":7}', "saved data kept")
end

do -- versions compare by their numbers
  local cases = {{"1.10", "1.9", 1}, {"1.0", "1", 0}, {"2", "10", -1}, {"1.2.3", "1.2", 1}}
  for _, c in ipairs(cases) do
    t.eq(added.compare_versions(c[1], c[2]), c[3], c[1] .. " against " .. c[2])
  end
end

do -- texts from a manifest are made fit to speak; removing a game leaves its saved data
  local game = added.read_manifest(json.encode({id = "x", version = "1",
    name = "bad\1name\n\255", description = string.rep("a", 2000)}, {}))
  t.eq(game.name, "bad name", "control characters and broken bytes are dropped from a name")
  t.eq(#game.description, 1000, "a description is cut at 1000 characters")
  t.eq(added.remove(added.list()[1]), true, "the game is removed")
  t.eq(#added.list(), 0, "no game is left")
  t.eq(t.read_file(data .. "saves/cobweb_sweep/saved.json"), '{"best":7}', "saved data kept")
end

do -- files waiting in the data folder: an added one goes, a refused one is set aside
  local good = archive(manifest(), game_lua)
  os.rename(good, data .. "cobweb.gloamgame")
  local bad = archive(manifest({id = "evil", version = "1"}), entry("../x", "x"))
  os.rename(bad, data .. "evil.gloamgame")
  local outcomes = added.add_waiting({"program"})
  t.same_list(outcomes, {
    "Added the game cobweb sweep by Ann, version 1.0. You find it in Single game play, in the " ..
      "room Added games.",
    "The game file evil.gloamgame was not added: it holds a file that would be written outside " ..
      "its own folder."}, "each waiting file's outcome, in name order")
  t.eq(lfs.attributes(data .. "cobweb.gloamgame", "mode"), nil, "the added file is gone")
  t.eq(lfs.attributes(data .. "evil.gloamgame.refused", "mode"), "file",
    "the refused file is set aside")
  t.eq(#added.list(), 1, "the good one is added")
end
print("ok: shared games added, replaced, removed and refused")
