-- A script's own status line in the large-print view, beside what it says; Escape ends it.
tqx.game_window("Status test", true)
local kb = tqx.keyboard()
local sr = tqx.screen_reader()
tqx.show_status("Score 7 of 9")
sr:speak_any("Pumpkins left")
while not kb:key_pressed(tqx.keys.KEY_ESCAPE) do
  if kb:key_pressed(tqx.keys.KEY_C) then
    tqx.show_status("")
    sr:speak_any("Cleared")
  end
  tqx.rest(0.005)
end
