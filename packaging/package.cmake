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

# The version and release date are those of the newest entry in packaging/changelog; every entry
# becomes a release of the AppStream metadata.
file(STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" GLOAM_CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog")
set(GLOAM_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# gloam_changelog_time(TRAILER DATE EPOCH): the trailer's date as YYYY-MM-DD and as seconds since
# 1970 (days counted from the civil calendar, then the time of day less the zone's offset).
function(gloam_changelog_time trailer date_var epoch_var)
  if(NOT trailer MATCHES "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])")
    message(FATAL_ERROR "packaging/changelog: no date in [${trailer}]")
  endif()
  list(FIND GLOAM_MONTHS "${CMAKE_MATCH_2}" m)
  math(EXPR m "${m} + 1")
  math(EXPR d "${CMAKE_MATCH_1} + 0")
  set(y "${CMAKE_MATCH_3}")
  math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}1 * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
    math(EXPR mm "${m} + 9")
  else()
    set(yy "${y}")
    math(EXPR mm "${m} - 3")
  endif()
  math(EXPR days "${yy} * 365 + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + (153 * ${mm} + 2) / 5 + ${d} - 1 - 719468")
  math(EXPR epoch "${days} * 86400 + ${clock} - ${offset}")
  if(m LESS 10)
    set(m "0${m}")
  endif()
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${date_var} "${y}-${m}-${d}" PARENT_SCOPE)
  set(${epoch_var} "${epoch}" PARENT_SCOPE)
endfunction()

function(gloam_xml_escape var text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Each entry: a heading "gloam-manor (VERSION) ...", items "  * ..." continued on indented lines,
# and a trailer " -- NAME <MAIL>  DATE".
set(GLOAM_METAINFO_RELEASES "")
set(GLOAM_VERSION "")
set(entry_version "")
set(entry_items "")
set(item "")
foreach(line IN LISTS GLOAM_CHANGELOG)
  if(line MATCHES "^[^ ]+ \\(([^)]+)\\)")
    set(entry_version "${CMAKE_MATCH_1}")
    set(entry_items "")
    set(item "")
  elseif(line MATCHES "^  \\* (.*)")
    if(NOT item STREQUAL "")
      list(APPEND entry_items "${item}")
    endif()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    +(.*)")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- ")
    if(NOT item STREQUAL "")
      list(APPEND entry_items "${item}")
    endif()
    gloam_changelog_time("${line}" entry_date entry_epoch)
    if(GLOAM_VERSION STREQUAL "")
      set(GLOAM_VERSION "${entry_version}")
      set(GLOAM_RELEASE_DATE "${entry_date}")
      set(GLOAM_CHANGELOG_EPOCH "${entry_epoch}")
    endif()
    string(APPEND GLOAM_METAINFO_RELEASES
      "    <release version=\"${entry_version}\" date=\"${entry_date}\">\n"
      "      <description>\n        <ul>\n")
    foreach(it IN LISTS entry_items)
      gloam_xml_escape(it "${it}")
      string(APPEND GLOAM_METAINFO_RELEASES "          <li>${it}</li>\n")
    endforeach()
    string(APPEND GLOAM_METAINFO_RELEASES "        </ul>\n      </description>\n    </release>\n")
    set(item "")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" GLOAM_METAINFO_RELEASES "${GLOAM_METAINFO_RELEASES}")
if(GLOAM_VERSION STREQUAL "")
  message(FATAL_ERROR "packaging/changelog has no complete entry")
endif()

# Times inside the package come from SOURCE_DATE_EPOCH: the caller's when set, else the newest
# changelog entry's, so that the same commit always packs to the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(GLOAM_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(GLOAM_SOURCE_DATE_EPOCH "${GLOAM_CHANGELOG_EPOCH}")
endif()

set(GLOAM_HOMEPAGE "https://3qx.example/gloam-manor/")
set(GLOAM_BUGS "https://3qx.example/gloam-manor/bugs/")
# One list of keywords for the desktop entry and the AppStream metadata.
set(GLOAM_KEYWORDS "audio game" blind accessible speech Halloween)
set(GLOAM_DESKTOP_KEYWORDS "${GLOAM_KEYWORDS};")
set(GLOAM_METAINFO_KEYWORDS "")
foreach(k IN LISTS GLOAM_KEYWORDS)
  string(APPEND GLOAM_METAINFO_KEYWORDS "    <keyword>${k}</keyword>\n")
endforeach()
string(REGEX REPLACE "\n$" "" GLOAM_METAINFO_KEYWORDS "${GLOAM_METAINFO_KEYWORDS}")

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
# The desktop entry, its icon and the metadata are named by the AppStream id, as software centres
# expect; the command keeps the package's name. The desktop entry names the launcher by its
# installed path, known only when installing: the rest is filled in now.
set(GLOAM_LAUNCHER "@GLOAM_LAUNCHER@")
configure_file("${GLOAM_PACKAGING}/gloam-manor.desktop.in" "${GLOAM_PACKAGING_OUT}/gloam-manor.desktop.in" @ONLY)
install(CODE "
  set(GLOAM_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${GLOAM_LAUNCHER_DIR}/gloam-manor\")
  configure_file(\"${GLOAM_PACKAGING_OUT}/gloam-manor.desktop.in\"
    \"${GLOAM_PACKAGING_OUT}/install/${GLOAM_APPSTREAM_ID}.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\"
    TYPE FILE FILES \"${GLOAM_PACKAGING_OUT}/install/${GLOAM_APPSTREAM_ID}.desktop\")
")
configure_file("${GLOAM_PACKAGING}/gloam-manor.metainfo.xml.in"
  "${GLOAM_PACKAGING_OUT}/${GLOAM_APPSTREAM_ID}.metainfo.xml" @ONLY)
install(FILES "${GLOAM_PACKAGING_OUT}/${GLOAM_APPSTREAM_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${GLOAM_PACKAGING}/gloam-manor.svg" DESTINATION share/icons/hicolor/scalable/apps
  RENAME "${GLOAM_APPSTREAM_ID}.svg")
# The manual page carries the version and date of the newest changelog entry.
configure_file("${GLOAM_PACKAGING}/gloam-manor.6.in" "${GLOAM_PACKAGING_OUT}/gloam-manor.6" @ONLY)

# Compressed the Debian way: best compression, no name or time stamp in the header.
find_program(GLOAM_GZIP gzip REQUIRED)
set(GLOAM_GZIPPED "")
foreach(pair "${GLOAM_PACKAGING_OUT}/gloam-manor.6|gloam-manor.6.gz" "${GLOAM_PACKAGING}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(OUTPUT "${GLOAM_PACKAGING_OUT}/${out}"
    COMMAND "${GLOAM_GZIP}" -9nc "${in}" > "${GLOAM_PACKAGING_OUT}/${out}"
    DEPENDS "${in}")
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLOAM_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds in the program (libcurl among it): the Lua modules it loads
# at run time, OpenAL's HRTF data sets, and the certificates that the house download over HTTPS
# checks servers against.
# The menus exist only as speech: speech-dispatcher is needed, a voice for it recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lua-socket, lua-filesystem, libopenal-data, speech-dispatcher, fonts-dejavu-core, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "speech-dispatcher-espeak-ng | speech-dispatcher-espeak | speech-dispatcher-flite | speech-dispatcher-festival, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# cpack reads this when it runs, so that a package made later, or again, carries the same times.
configure_file("${GLOAM_PACKAGING}/cpack_project.cmake.in" "${GLOAM_PACKAGING_OUT}/cpack_project.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${GLOAM_PACKAGING_OUT}/cpack_project.cmake")
# And after it has packed: the archive's member modes, which CPack takes from the umask, as
# dpkg-deb writes them.
set(CPACK_POST_BUILD_SCRIPTS "${GLOAM_PACKAGING}/cpack_post_build.cmake")
include(CPack)
