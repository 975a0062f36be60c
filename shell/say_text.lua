-- Speaking a text through the reader `sr`: the one way the shell and the minigames' kit say
-- something. say(text) waits its turn behind what is being said; say(text, true) cuts it off.
-- A number is said as its text, as the engine's reader says it. Empty text, or anything else,
-- says nothing: an empty interruption would still silence what is being said.
return function(text, interrupt)
  if type(text) == "number" then text = tostring(text) end
  if type(text) ~= "string" or text == "" then return end
  if interrupt then
    sr:speak_any_interrupt(text)
  else
    sr:speak_any(text)
  end
end
