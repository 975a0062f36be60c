# The template's own test, run by tools/test_minigame.sh minigame_template THIS_FILE: a player
# who hears every knock right wins; asking for help in between repeats the rules.
rules="Knock knock. A ghost knocks 5 times, on the door to your left or to your right. Press the left or right arrow for the side you heard. F1 repeats this, escape leaves."

start
wait_spoken "$rules Press enter to start." 20
forget_spoken
tap F1
wait_spoken "$rules Press enter to start."
tap Return
for n in 1 2 3 4 5; do
  # The game traces each knock's side: press that arrow.
  side=$(wait_trace_match "^knock $n (left|right)$" 10)
  forget_spoken
  if [[ $side == *left ]]; then tap Left; else tap Right; fi
  wait_spoken "Right."
done
wait_spoken "You heard 5 of 5 knocks right." 10
tap Return
wait_result false
