# The game's sounds, made by the build from recipe scripts: no audio files live in the sources.
#
# A recipe is a bash script `NAME.sh OUT.opus` (see lib/soundlib.sh). The game's own recipes in
# sounds/recipes/ make GAME_DIR/sounds/NAME.opus; a minigame ships its recipes in sounds/GAME/
# and gets GAME_DIR/sounds/GAME/NAME.opus, picked up here without further set-up. Every sound is
# remade when its recipe or the shared helpers change. Target: game_sounds.

find_program(GLOAM_BASH bash REQUIRED)
# Called by the recipes themselves; looked for here so that a missing tool stops the configure.
find_program(GLOAM_SOX sox REQUIRED)
find_program(GLOAM_FFMPEG ffmpeg REQUIRED)
find_program(GLOAM_ESPEAK espeak-ng REQUIRED)

if(NOT DEFINED GAME_DIR)
  set(GAME_DIR "${CMAKE_BINARY_DIR}/game")
endif()

add_custom_target(game_sounds ALL)

# gloam_sound_recipes(DIR OUTDIR): every DIR/NAME.sh becomes OUTDIR/NAME.opus, built with
# game_sounds. A relative DIR is taken from the calling CMakeLists' folder, a relative OUTDIR
# from GAME_DIR: gloam_sound_recipes(sounds/ring_toss sounds/ring_toss).
function(gloam_sound_recipes dir outdir)
  get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(outdir "${outdir}" ABSOLUTE BASE_DIR "${GAME_DIR}")
  file(GLOB recipes CONFIGURE_DEPENDS "${dir}/*.sh")
  file(GLOB helpers CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lib/*.sh")
  set(outputs "")
  set(names "")
  foreach(recipe IN LISTS recipes)
    get_filename_component(name "${recipe}" NAME_WLE)
    string(APPEND names "|${name}")
    set(out "${outdir}/${name}.opus")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${outdir}"
      COMMAND "${GLOAM_BASH}" "${recipe}" "${out}"
      DEPENDS "${recipe}" ${helpers}
      COMMENT "Making sound ${name}.opus"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  if(outputs)
    file(RELATIVE_PATH rel "${GAME_DIR}" "${outdir}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    # A sound whose recipe was renamed or removed goes at the next build.
    add_custom_target(gloam_sounds_${id} DEPENDS ${outputs}
      COMMAND "${CMAKE_COMMAND}" "-DOUTDIR=${outdir}" "-DNAMES=${names}"
        -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/prune_sounds.cmake"
      VERBATIM)
    add_dependencies(game_sounds gloam_sounds_${id})
  endif()
endfunction()

gloam_sound_recipes("${CMAKE_CURRENT_LIST_DIR}/recipes" "${GAME_DIR}/sounds")
file(GLOB gloam_sound_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*")
foreach(folder IN LISTS gloam_sound_folders)
  get_filename_component(game "${folder}" NAME)
  if(IS_DIRECTORY "${folder}" AND NOT game STREQUAL "recipes" AND NOT game STREQUAL "lib")
    gloam_sound_recipes("${folder}" "${GAME_DIR}/sounds/${game}")
  endif()
endforeach()
