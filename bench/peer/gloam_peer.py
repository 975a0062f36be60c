#!/usr/bin/python3
"""A small Python peer of the game's start and main menu, the yardstick of bench/python_peer.sh.

It does the same work as gloam-manor up to its main menu, the way a competent pygame programmer
would: a window for the keys, the logo streamed (pygame.mixer.music) until 23 s pass or Enter,
Escape or Space is pressed, the cue sounds loaded whole, the menu music, and the main menu spoken
through python3-speechd: the intro cancelling what is being said, then the first item; up and
down play the move cue and speak the new item, cancelling; Escape leaves.

    gloam_peer.py SOUNDS_DIR
"""
import os
import sys
import time

os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
# The window only takes keys: a plain framebuffer opens it in a third of the time.
os.environ.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
import pygame  # noqa: E402
import speechd  # noqa: E402

ITEMS = ["Single game play", "Linear play all games", "Survival mode", "Read instructions",
         "Credits", "Settings", "exit"]
INTRO = "Select an option from the menu by pressing enter."


def main():
    sounds = sys.argv[1]
    pygame.mixer.pre_init(44100)
    pygame.init()
    pygame.display.set_mode((640, 480))
    pygame.display.set_caption("Gloam Manor peer")
    speech = speechd.SSIPClient("peer")
    select = pygame.mixer.Sound(os.path.join(sounds, "menu_select.opus"))
    move = pygame.mixer.Sound(os.path.join(sounds, "menu_move.opus"))

    pygame.mixer.music.load(os.path.join(sounds, "3qx_logo.opus"))
    pygame.mixer.music.play()
    start = time.monotonic()
    skipped = False
    while not skipped and time.monotonic() - start < 23:
        for event in pygame.event.get():
            if event.type == pygame.KEYDOWN and event.key in (
                    pygame.K_RETURN, pygame.K_ESCAPE, pygame.K_SPACE):
                skipped = True
        if not skipped:
            time.sleep(0.005)
    pygame.mixer.music.stop()

    pygame.mixer.music.load(os.path.join(sounds, "menu_music.opus"))
    pygame.mixer.music.play(-1)
    speech.cancel()
    speech.speak(INTRO)
    speech.speak(ITEMS[0])
    position = 0
    while True:
        event = pygame.event.wait()
        if event.type == pygame.QUIT:
            break
        if event.type != pygame.KEYDOWN:
            continue
        if event.key in (pygame.K_DOWN, pygame.K_UP):
            position = (position + (1 if event.key == pygame.K_DOWN else -1)) % len(ITEMS)
            move.stop()
            move.play()
            speech.cancel()
            speech.speak(ITEMS[position])
        elif event.key == pygame.K_RETURN:
            channel = select.play()
            while channel.get_busy():
                time.sleep(0.005)
            if ITEMS[position] == "exit":
                break
        elif event.key in (pygame.K_ESCAPE, pygame.K_q):
            break
    pygame.mixer.music.fadeout(200)
    speech.close()
    pygame.quit()


if __name__ == "__main__":
    main()
