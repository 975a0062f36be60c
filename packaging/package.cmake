# Installing the game and packing it as a Debian package.
#
#   cmake --install out --prefix DIR    the game laid out under DIR (relocatable)
#   cmake --build out --target package  out/gloam-manor_VERSION_ARCH.deb
#
# The layout follows Debian's games conventions: the launcher on the PATH in games/, the program
# with its private lib/ in lib/games/gloam-manor/, the data every architecture shares in
# share/games/gloam-manor/. The program opens its own text screens and searches for scripts in
# its own folder, so that folder reaches the data through relative links; the launcher finds
# both relative to itself.

# The version and release date are those of the newest entry in packaging/changelog.
file(STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" GLOAM_CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog")
list(GET GLOAM_CHANGELOG 0 GLOAM_CHANGELOG_TOP)
string(REGEX REPLACE "^[^ ]+ \\(([^)]+)\\).*" "\\1" GLOAM_VERSION "${GLOAM_CHANGELOG_TOP}")
list(FILTER GLOAM_CHANGELOG INCLUDE REGEX "^ -- ")
list(GET GLOAM_CHANGELOG 0 GLOAM_CHANGELOG_TRAILER)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" _ "${GLOAM_CHANGELOG_TRAILER}")
set(GLOAM_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND GLOAM_MONTHS "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
math(EXPR day "${CMAKE_MATCH_1} + 0")
set(year "${CMAKE_MATCH_3}")
if(month LESS 10)
  set(month "0${month}")
endif()
if(day LESS 10)
  set(day "0${day}")
endif()
set(GLOAM_RELEASE_DATE "${year}-${month}-${day}")
set(GLOAM_LAUNCHER_DIR games)
set(GLOAM_PROGRAM_DIR lib/games/gloam-manor)
set(GLOAM_DATA_DIR share/games/gloam-manor)
set(GLOAM_APPSTREAM_ID example.qx3.gloam_manor)
set(GLOAM_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")
set(GLOAM_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- The program and the files laid beside it ---------------------------------------------------
install(TARGETS gloam-manor RUNTIME DESTINATION "${GLOAM_PROGRAM_DIR}")
install(DIRECTORY DESTINATION "${GLOAM_PROGRAM_DIR}/lib")

# The same files the build lays into the game folder, from the same lists.
foreach(f ${RUNTIME_TEXTS} ${RUNTIME_EXTRAS})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
  get_filename_component(sub "${rel}" DIRECTORY)
  install(FILES "${f}" DESTINATION "${GLOAM_DATA_DIR}/${sub}")
endforeach()
install(DIRECTORY "${GAME_DIR}/sounds" DESTINATION "${GLOAM_DATA_DIR}")

# lib/games/gloam-manor/NAME -> ../../../share/games/gloam-manor/NAME for each top-level entry.
file(RELATIVE_PATH GLOAM_DATA_FROM_PROGRAM "/${GLOAM_PROGRAM_DIR}" "/${GLOAM_DATA_DIR}")
set(GLOAM_TOP_ENTRIES extras sounds)
foreach(f ${RUNTIME_TEXTS})
  get_filename_component(name "${f}" NAME)
  list(APPEND GLOAM_TOP_ENTRIES "${name}")
endforeach()
foreach(name ${GLOAM_TOP_ENTRIES})
  file(MAKE_DIRECTORY "${GLOAM_PACKAGING_OUT}/links")
  file(CREATE_LINK "${GLOAM_DATA_FROM_PROGRAM}/${name}" "${GLOAM_PACKAGING_OUT}/links/${name}" SYMBOLIC)
  install(FILES "${GLOAM_PACKAGING_OUT}/links/${name}" DESTINATION "${GLOAM_PROGRAM_DIR}")
endforeach()

# --- The launcher -------------------------------------------------------------------------------
file(RELATIVE_PATH GLOAM_PROGRAM_FROM_LAUNCHER "/${GLOAM_LAUNCHER_DIR}" "/${GLOAM_PROGRAM_DIR}/gloam-manor")
file(RELATIVE_PATH GLOAM_DATA_FROM_LAUNCHER "/${GLOAM_LAUNCHER_DIR}" "/${GLOAM_DATA_DIR}")
configure_file("${GLOAM_PACKAGING}/gloam-manor.in" "${GLOAM_PACKAGING_OUT}/gloam-manor" @ONLY)
install(PROGRAMS "${GLOAM_PACKAGING_OUT}/gloam-manor" DESTINATION "${GLOAM_LAUNCHER_DIR}")

# --- Desktop entry, AppStream metadata, icon, manual page, copyright and changelog ---------------
# The desktop entry names the launcher by its installed path, known only when installing.
install(CODE "
  set(GLOAM_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${GLOAM_LAUNCHER_DIR}/gloam-manor\")
  configure_file(\"${GLOAM_PACKAGING}/gloam-manor.desktop.in\"
    \"${GLOAM_PACKAGING_OUT}/install/gloam-manor.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\"
    TYPE FILE FILES \"${GLOAM_PACKAGING_OUT}/install/gloam-manor.desktop\")
")
configure_file("${GLOAM_PACKAGING}/gloam-manor.metainfo.xml.in"
  "${GLOAM_PACKAGING_OUT}/${GLOAM_APPSTREAM_ID}.metainfo.xml" @ONLY)
install(FILES "${GLOAM_PACKAGING_OUT}/${GLOAM_APPSTREAM_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${GLOAM_PACKAGING}/gloam-manor.svg" DESTINATION share/icons/hicolor/scalable/apps)

# Compressed the Debian way: best compression, no name or time stamp in the header.
find_program(GLOAM_GZIP gzip REQUIRED)
set(GLOAM_GZIPPED "")
foreach(pair "gloam-manor.6:gloam-manor.6.gz" "changelog:changelog.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(OUTPUT "${GLOAM_PACKAGING_OUT}/${out}"
    COMMAND "${GLOAM_GZIP}" -9nc "${GLOAM_PACKAGING}/${in}" > "${GLOAM_PACKAGING_OUT}/${out}"
    DEPENDS "${GLOAM_PACKAGING}/${in}")
  list(APPEND GLOAM_GZIPPED "${GLOAM_PACKAGING_OUT}/${out}")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${GLOAM_GZIPPED})
install(FILES "${GLOAM_PACKAGING_OUT}/gloam-manor.6.gz" DESTINATION share/man/man6)
install(FILES "${GLOAM_PACKAGING}/copyright" "${GLOAM_PACKAGING_OUT}/changelog.gz"
  DESTINATION share/doc/gloam-manor)

# --- The Debian package -------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gloam-manor)
set(CPACK_PACKAGE_VERSION "${GLOAM_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio game of Halloween minigames in a haunted house")
set(CPACK_PACKAGE_DESCRIPTION
"Gloam Manor is an audio game for blind and visually impaired players: a
collection of Halloween minigames arranged in the rooms of a haunted house.
Everything is told with sound and synthesized speech: menus speak their
items through speech-dispatcher, and positional and HRTF sound tells the
player where things are. Start it from the desktop's menu or with the
command gloam-manor.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "3QX Solutions <games@3qx.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds in the program: the Lua modules it loads at run time and
# OpenAL's HRTF data sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lua-socket, lua-filesystem, libopenal-data, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "speech-dispatcher, speech-dispatcher-espeak-ng | speech-dispatcher-espeak | speech-dispatcher-flite | speech-dispatcher-festival, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
