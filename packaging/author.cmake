# The authors' tools, installed beside the game under the CMake install component `author`, so
# that an author on an installed system can write, run, test and pack a minigame without the
# source tree (the authors' Debian package is made from this component; the player's has none of
# it):
#
#   lib/games/gloam-manor/tqx-host              the script host the tools run games on
#   share/games/gloam-manor/author/             the source tree's layout, so the tools work as
#     tools/     run_minigame, test_minigame,   they do there: tools/ beside extras/ and out/game
#                pack_minigame, make_sounds
#     tests/rig/, tests/e2e/lib.sh              the private services the test tool plays under
#     sounds/    lib/soundlib.sh, check_sounds.sh, README.md, the template's recipes
#     docs/      the script reference and the guide to writing a minigame
#     extras ->  ../extras (the kit and the template, as installed for the game)
#     out/game -> the program's folder (tqx-host, gloam-manor, their sounds)
install(TARGETS tqx-host RUNTIME DESTINATION "${GLOAM_PROGRAM_DIR}" COMPONENT author)

set(GLOAM_AUTHOR_DIR "${GLOAM_DATA_DIR}/author")
install(PROGRAMS
  "${CMAKE_SOURCE_DIR}/tools/run_minigame.sh" "${CMAKE_SOURCE_DIR}/tools/test_minigame.sh"
  "${CMAKE_SOURCE_DIR}/tools/pack_minigame.sh" "${CMAKE_SOURCE_DIR}/tools/make_sounds.sh"
  DESTINATION "${GLOAM_AUTHOR_DIR}/tools" COMPONENT author)
install(FILES "${CMAKE_SOURCE_DIR}/tools/run_minigame.lua" "${CMAKE_SOURCE_DIR}/tools/pack_minigame.lua"
  DESTINATION "${GLOAM_AUTHOR_DIR}/tools" COMPONENT author)
install(PROGRAMS "${CMAKE_SOURCE_DIR}/tests/rig/with-services.sh" "${CMAKE_SOURCE_DIR}/tests/rig/watchdog.sh"
  DESTINATION "${GLOAM_AUTHOR_DIR}/tests/rig" COMPONENT author)
install(FILES "${CMAKE_SOURCE_DIR}/tests/rig/processes.sh" DESTINATION "${GLOAM_AUTHOR_DIR}/tests/rig"
  COMPONENT author)
install(FILES "${CMAKE_SOURCE_DIR}/tests/e2e/lib.sh" DESTINATION "${GLOAM_AUTHOR_DIR}/tests/e2e"
  COMPONENT author)
install(FILES "${CMAKE_SOURCE_DIR}/sounds/lib/soundlib.sh" DESTINATION "${GLOAM_AUTHOR_DIR}/sounds/lib"
  COMPONENT author)
install(PROGRAMS "${CMAKE_SOURCE_DIR}/sounds/check_sounds.sh" DESTINATION "${GLOAM_AUTHOR_DIR}/sounds"
  COMPONENT author)
install(FILES "${CMAKE_SOURCE_DIR}/sounds/README.md" DESTINATION "${GLOAM_AUTHOR_DIR}/sounds"
  COMPONENT author)
file(GLOB GLOAM_TEMPLATE_RECIPES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/sounds/minigame_template/*.sh")
install(PROGRAMS ${GLOAM_TEMPLATE_RECIPES} DESTINATION "${GLOAM_AUTHOR_DIR}/sounds/minigame_template"
  COMPONENT author)
file(GLOB GLOAM_AUTHOR_DOCS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/docs/*.md")
install(FILES ${GLOAM_AUTHOR_DOCS} DESTINATION "${GLOAM_AUTHOR_DIR}/docs" COMPONENT author)

# The two links that make the authors' folder look like a built source tree.
file(MAKE_DIRECTORY "${GLOAM_PACKAGING_OUT}/author_links/out")
file(CREATE_LINK "../extras" "${GLOAM_PACKAGING_OUT}/author_links/extras" SYMBOLIC)
file(RELATIVE_PATH GLOAM_PROGRAM_FROM_AUTHOR_OUT "/${GLOAM_AUTHOR_DIR}/out" "/${GLOAM_PROGRAM_DIR}")
file(CREATE_LINK "${GLOAM_PROGRAM_FROM_AUTHOR_OUT}" "${GLOAM_PACKAGING_OUT}/author_links/out/game" SYMBOLIC)
install(FILES "${GLOAM_PACKAGING_OUT}/author_links/extras" DESTINATION "${GLOAM_AUTHOR_DIR}"
  COMPONENT author)
install(FILES "${GLOAM_PACKAGING_OUT}/author_links/out/game" DESTINATION "${GLOAM_AUTHOR_DIR}/out"
  COMPONENT author)
