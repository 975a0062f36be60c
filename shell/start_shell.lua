-- What follows the window at every start, the game's and the minigame runner's alike: the
-- shell's modules (through requires), the reader `sr`, and random numbers seeded from the clock.
return function()
  require("requires")
  sr = tqx.screen_reader()
  -- The first numbers after seeding with the clock vary little from run to run; skip them.
  math.randomseed(os.time())
  for _ = 1, 5 do math.random() end
end
