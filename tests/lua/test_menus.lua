-- The menu objects, the menu builder, directory listing and computer player names, as scripts
-- see them (no keys: the key-driven runs are whole-program tests).
local t = require("testlib")

-- dynamic_menu: its properties, item bounds, reset and the script-visible flags.
do
  local m = tqx.dynamic_menu(3)
  t.eq(m.items, 3, "items of a new menu")
  t.eq(m.position, 0, "position before the first run")
  t.eq(m.wrap, false, "wrap starts false")
  t.eq(m.allow_escape, false, "allow_escape starts false")
  t.eq(m.select, nil, "no select cue at first")
  t.eq(m.move, nil, "no move cue at first")
  m.wrap, m.allow_escape = true, 1
  t.eq(m.wrap, true, "wrap written")
  t.eq(m.allow_escape, true, "allow_escape takes any true value")
  m:add_item_text("ignored", 0)
  m:add_item_text("ignored", 4)
  m:add_item_sound("ignored.wav", 4)
  t.eq(m.items, 3, "out-of-range items change nothing")
  t.raises(function() m.items = 5 end, "items", "items is read-only")
  t.raises(function() m.position = 2 end, "position", "position is read-only")

  local cue = tqx.sound()
  m.select, m.move = cue, cue
  t.truthy(m.select ~= nil and m.move ~= nil, "cues set from a sound")
  m.select = nil
  t.eq(m.select, nil, "cue cleared with nil")
  t.raises(function() m.move = "move.wav" end, "sound", "a cue must be a sound")

  m:reset(false, 5)
  t.eq(m.items, 5, "reset to 5 items")
  t.eq(m.wrap, true, "a partial reset keeps the flags")
  t.truthy(m.move ~= nil, "reset keeps the cues")
  m:reset(true, 2)
  t.eq(m.items, 2, "complete reset to 2 items")
  t.eq(m.wrap, false, "a complete reset clears wrap")
  t.eq(m.allow_escape, false, "a complete reset clears allow_escape")
  m:reset(true, -4)
  t.eq(m.items, 0, "a negative size gives an empty menu")

  t.eq(m:set_font("", 20), false, "set_font with no file")
  t.eq(m:set_font("no-such-font.ttf", 20), false, "set_font with a missing file")
  m:set_display() -- no window: nothing happens
  t.eq(tqx.dynamic_menu(-1).items, 0, "a negative item count gives an empty menu")
end

-- A cue held only by a menu's field lives as long as the field holds it: a collected sound read
-- or played through the field would be freed memory. Replacing the cue or collecting the menu
-- lets the old one go.
do
  local fixtures = require("sound_fixtures")
  fixtures.require_audio()
  local cue_file = fixtures.tone("cue.wav", 0.05)
  local function cue(pitch)
    local s = tqx.sound()
    s:load(cue_file)
    s.pitch = pitch
    return s
  end
  local collected = setmetatable({}, {__mode = "v"})
  local m = tqx.dynamic_menu(2)
  do
    local s = cue(150)
    m.select = s
    collected.select = s
    local mv = cue(70)
    m.move = mv
    collected.move = mv
  end
  collectgarbage()
  collectgarbage()
  t.truthy(collected.select ~= nil, "the select cue survives while the menu holds it")
  t.eq(m.select.pitch, 150, "the held select cue still reads its own pitch")
  t.eq(m.move.pitch, 70, "the held move cue still reads its own pitch")
  t.eq(m.select.gain, 0, "gain of the held select cue")

  m.select = cue(120)
  collectgarbage()
  collectgarbage()
  t.eq(collected.select, nil, "a replaced cue is let go")
  t.eq(m.select.pitch, 120, "the new cue is the one read")
  m.move = nil
  collectgarbage()
  collectgarbage()
  t.eq(collected.move, nil, "a cue cleared with nil is let go")

  -- Menus made by create_menu are never freed: their cues stay held.
  local built = tqx.create_menu({"a", "b"}, {})
  do built.select = cue(90) end
  collectgarbage()
  collectgarbage()
  t.eq(built.select.pitch, 90, "a built menu's cue still reads after a collection")

  do
    local kept = tqx.dynamic_menu(1)
    local s = cue(110)
    kept.move = s
    collected.owner_cue = s
  end
  collectgarbage()
  collectgarbage()
  t.eq(collected.owner_cue, nil, "a collected menu lets its cue go")
end

-- create_menu: item count and which items have text.
do
  local m = tqx.create_menu({"a", "b", "c"}, {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"})
  t.eq(m.items, 5, "three texts and five sounds make five items")
  t.eq(tqx.create_menu({"a", "", "c"}, {}).items, 3, "an empty text keeps its position")
  t.eq(tqx.create_menu({}, {}).items, 0, "two empty lists make an empty menu")
  t.eq(tqx.create_menu({"a", "b"}, {"1.wav"}).position, 0, "a built menu has not run")
  t.raises(function() tqx.create_menu("a", {}) end, "bad argument #1", "texts must be a table")
  t.raises(function() tqx.create_menu({}, nil) end, "bad argument #2", "sounds must be a table")
end

-- get_dir_children: the modes, bare names, a backslash in a name, a missing folder.
do
  assert(os.execute("mkdir -p fixture/sub && touch fixture/one.ogg fixture/two.txt " ..
    "'fixture/back\\slash.ogg'"))
  local function sorted(list)
    table.sort(list)
    return list
  end
  t.same_list(sorted(tqx.get_dir_children("fixture", 0)), {"one.ogg", "slash.ogg", "sub", "two.txt"},
    "mode 0: every entry, bare names, cut after a backslash")
  t.same_list(sorted(tqx.get_dir_children("fixture", 1)), {"one.ogg", "slash.ogg", "two.txt"},
    "mode 1: files")
  t.same_list(tqx.get_dir_children("fixture", 2), {"sub"}, "mode 2: directories")
  t.same_list(tqx.get_dir_children("fixture", 3), {}, "mode 3: nothing")
  t.same_list(tqx.get_dir_children("fixture/", 2), {"sub"}, "a trailing slash lists the same")
  t.same_list(tqx.get_dir_children(os.getenv("TEST_SCRATCH") .. "/fixture", 2), {"sub"},
    "an absolute path")
  t.eq(t.read_file("errors.log"), "", "nothing logged for folders that open")

  t.same_list(tqx.get_dir_children("no-such-folder", 0), {}, "a missing folder lists nothing")
  t.same_list(tqx.get_dir_children("fixture/one.ogg", 0), {}, "a file is not a folder")
  t.eq(t.read_file("errors.log"),
    "Could not open directory " .. tqx.get_resources_path() .. "no-such-folder!\n" ..
    "Could not open directory " .. tqx.get_resources_path() .. "fixture/one.ogg!\n",
    "each failure logged with the resources directory before the path")
end

-- get_cpu_name: names from a fixed list of 33, in the same order on every run.
do
  local seen, distinct = {}, 0
  local first = tqx.get_cpu_name()
  for _ = 1, 500 do
    local n = tqx.get_cpu_name()
    t.truthy(type(n) == "string" and #n > 0, "a name is a non-empty string")
    if not seen[n] then seen[n], distinct = true, distinct + 1 end
  end
  t.eq(distinct, 33, "500 draws meet all 33 names")
  local rc, out = t.run(string.format("%q %q", tqx.arg[1], os.getenv("TEST_SRC_DIR") ..
    "/tests/lua/print_cpu_name.lua"))
  t.eq(rc, 0, "second program run")
  t.eq(out, first .. "\n", "the same first name in another run of the program")
end
