-- After the main menu: installed minigames, running one, the room and game menus, and the two
-- modes that play every installed game in turn.

-- House data may come from a server or an old file; every read below tolerates odd values.
local function rooms()
  if type(house) == "table" then return house end
  return {}
end

-- A room or game name as menu and speech text: numbers read as numbers, anything else as none.
local function text_of(value)
  if type(value) == "string" then return value end
  if type(value) == "number" then return tostring(value) end
  return ""
end

-- The room's games that have a name, as {name, testing} records.
local function room_games(room)
  local list = {}
  if type(room.games) == "table" then
    for _, game in ipairs(room.games) do
      if type(game) == "table" and type(game.name) == "string" then list[#list + 1] = game end
    end
  end
  return list
end

-- How many of the room's games are testing games; counted from the games themselves when the
-- house does not say.
local function testing_count(room)
  if type(room.testing) == "number" then return room.testing end
  local count = 0
  for _, game in ipairs(room_games(room)) do
    if game.testing == true then count = count + 1 end
  end
  return count
end

-- Walk-in sounds are files of the game's own folders: a relative path that does not climb out.
local function play_walk_in(room)
  local path = room.sound
  if type(path) ~= "string" or path == "" or path:sub(1, 1) == "/" then return end
  for part in string.gmatch(path, "[^/]+") do
    if part == ".." then return end
  end
  tqx.play_sound_wait(path)
end

local function contains(list, value)
  for _, entry in ipairs(list) do
    if entry == value then return true end
  end
  return false
end

local function underscored(game_name)
  return (string.gsub(game_name, " ", "_"))
end

local function with_cues(menu)
  menu.select = select
  menu.move = move
  return menu
end

function list_available_games()
  games = {}
  if #rooms() >= 1 then
    files = tqx.get_dir_children("extras", 1)
    for _, room in ipairs(rooms()) do
      for _, game in ipairs(room_games(room)) do
        if (game.testing ~= true or testing_mode == true) and contains(files, game.name) then
          games[#games + 1] = game.name
        end
      end
    end
  end
  return games
end

-- A game is listed by the file that bears its name; require looks for the underscored name. When
-- the search path has no file of that name, the listed file is the module.
local function find_listed_file(game_name, id)
  if game_name == id or package.loaded[id] or package.preload[id] then return end
  if package.searchpath(id, package.path) then return end
  local path = "./extras/" .. game_name
  local file = io.open(path, "r")
  if not file then return end
  file:close()
  package.preload[id] = function(...)
    return assert(loadfile(path))(...)
  end
end

function run_game(game_name)
  local id = underscored(game_name)
  find_listed_file(game_name, id)
  require(id)
  local entry = _G["run_game_" .. id]
  if type(entry) ~= "function" then
    error("the minigame " .. id .. " defines no function run_game_" .. id, 0)
  end
  return entry()
end

function linear_play(survival)
  tqx.fade(music)
  games = list_available_games()
  if #rooms() == 0 then
    if type(kb) ~= "userdata" then kb = tqx.keyboard() end
    show_message({"You don't have any games installed. Please redownload gloam manor or " ..
      "contact 3QX for assistance."})
    return
  end
  local installed = games
  for _, room in ipairs(rooms()) do
    local room_name = text_of(room.name)
    if room_name ~= "" then sr:speak_any(room_name) end
    play_walk_in(room)
    hgames = {}
    for _, game in ipairs(room_games(room)) do hgames[#hgames + 1] = game.name end
    -- Each name goes to a random place among those before it: every order is equally likely.
    shuffled = {}
    for _, game_name in ipairs(hgames) do
      table.insert(shuffled, math.random(1, #shuffled + 1), game_name)
    end
    hgames = {}
    for _, game_name in ipairs(shuffled) do
      if contains(installed, game_name) then hgames[#hgames + 1] = game_name end
    end
    for _, game_name in ipairs(hgames) do
      result = run_game(game_name)
      if survival == true and result == true then return end
    end
  end
end

-- One game's menu: play it or learn its sounds until the player goes back.
local function one_game_menu(game_name)
  menu2 = with_cues(tqx.create_menu({"Play", "learn sounds", "back"}, {}))
  while true do
    choice4 = menu2:run_extended("", "Select an option from the menu", 1, true)
    if choice4 == -1 or choice4 == 0 or choice4 == 3 then return end
    tqx.fade(music)
    if choice4 == 2 then
      tqx.learn_sounds("sounds/" .. underscored(game_name))
    else
      run_game(game_name)
    end
    music.gain = 0
    music:play()
  end
end

-- The store page in the browser; when there is none, the player hears where the page is, with the
-- address on the clipboard when there is a window to hold it.
local function open_store_page()
  if tqx.open_url(buy_url) then return end
  local text = "The store page could not be opened. Its address is " .. buy_url .. " ."
  if tqx.copy_to_clipboard(buy_url) then text = text .. " The address is on the clipboard." end
  if type(kb) ~= "userdata" then kb = tqx.keyboard() end
  show_message({text})
end

-- The game list of one room, with the download item when the player lacks some of its games.
local function room_menu(room)
  play_walk_in(room)
  list_games = list_available_games()
  local all = room_games(room)
  games = {}
  for _, game in ipairs(all) do
    if contains(list_games, game.name) then games[#games + 1] = game.name end
  end
  none = false
  if #games == 0 then
    games[#games + 1] = "You have no games from this room. You can download them by pressing " ..
      "enter here!"
    none = true
  elseif #games < #all - testing_count(room) then
    games[#games + 1] = "There are some games from this room you don't have. You can download " ..
      "them by pressing enter here!"
    none = true
  end
  games[#games + 1] = "Back to room selection"
  -- Kept apart from the globals, which a minigame may change while it runs.
  local items, download = games, none
  games_menu = with_cues(tqx.create_menu(items, {}))
  while true do
    choice3 = games_menu:run_extended("", "Select a game from this room...", 1, true)
    if download and choice3 == #items - 1 then
      open_store_page()
    elseif choice3 == 0 or choice3 == -1 or choice3 == #items then
      return
    elseif type(items[choice3]) == "string" then
      one_game_menu(items[choice3])
    end
  end
end

function game_menu()
  none = false
  modes = {}
  if #rooms() == 0 then return end
  -- Rooms without a name cannot be offered; the menu's positions map to the named ones.
  local room_at = {}
  for _, room in ipairs(rooms()) do
    local room_name = text_of(room.name)
    if room_name ~= "" then
      modes[#modes + 1] = room_name
      room_at[#modes] = room
    end
  end
  modes[#modes + 1] = "Back to main menu"
  if #modes == 1 then tqx.log("Error, no rooms of house detected.") end
  local back = #modes
  modes_menu = with_cues(tqx.create_menu(modes, {}))
  while true do
    choice2 = modes_menu:run_extended("", "Select a room of the house", 1, true)
    if choice2 == back or choice2 == 0 or choice2 == -1 or not room_at[choice2] then return end
    room_menu(room_at[choice2])
  end
end
