-- The checks of tools/pack_minigame.sh that need the engine, and the manifest they lead to:
--
--   tqx-host pack_minigame.lua GAME_FILE ID NAME VERSION AUTHOR DESCRIPTION KIT_FOLDER OUT
--
-- Loads the game as the shell does (text only, the kit from KIT_FOLDER), checks that it defines
-- run_game_<ID>, and writes OUT, the manifest: the game's name, id, version, author and
-- description, and the namespace and kit versions it needs (the ones it was packed against).
-- An error is printed by the host and the status is 1.
local file, id, name, version, author, description, kit_folder, out =
  tqx.arg[3], tqx.arg[4], tqx.arg[5], tqx.arg[6], tqx.arg[7], tqx.arg[8], tqx.arg[9], tqx.arg[10]
local json = require("dkjson")
package.path = kit_folder .. "/?;" .. package.path
-- The globals the kit and a game find in the shell, enough for a game's file to load.
lfs = require("lfs")

local chunk, problem = loadfile(file, "t")
if not chunk then error("the game does not load: " .. tostring(problem), 0) end
chunk(id)
if type(_G["run_game_" .. id]) ~= "function" then
  error("the game defines no function run_game_" .. id .. " (a game called " .. name ..
    " must: the shell calls it)", 0)
end
local needs = {tqx = tqx.version}
local kit = package.loaded["kit.minigame"]
if type(kit) == "table" then needs.kit = kit.version end

local manifest = {format = 1, id = id, name = name, version = version, author = author,
  description = description, needs = needs}
local handle = assert(io.open(out, "wb"))
handle:write(json.encode(manifest, {indent = true}), "\n")
handle:close()
print("needs tqx " .. needs.tqx .. (needs.kit and (", kit " .. needs.kit) or ""))
