# Installing the game and packing it as a Debian package.
#
#   cmake --install out --prefix DIR    the game laid out under DIR (relocatable)
#   cmake --install out --component C   one part of it: program (the program, its launcher and
#                                       what the desktop reads), data (sounds, texts, minigames:
#                                       the same on every architecture) or author (the minigame
#                                       template, the testing game and the authors' tools)
#   cmake --build out --target package  out/gloam-manor_VERSION_ARCH.deb, the program and its
#                                       data in one package, for trying a build on this machine
#
# Debian's packages are built from debian/ (dpkg-buildpackage), one binary package per component.
# The quick package takes its relations and description from debian/control, and the configure
# step checks that debian/ carries this release's version and packaging/copyright, so the two
# ways cannot drift apart. The release tarball (tools/release.sh) leaves debian/ out, as Debian
# wants it; built from it alone, the game installs as ever, without the quick package.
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
# The Debian package's version is this release's, with a Debian revision; its copyright file is
# this one.
set(GLOAM_DEBIAN "${CMAKE_SOURCE_DIR}/debian")
if(EXISTS "${GLOAM_DEBIAN}/control")
  file(STRINGS "${GLOAM_DEBIAN}/changelog" GLOAM_DEBIAN_HEADING LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${GLOAM_DEBIAN}/changelog" "${GLOAM_DEBIAN}/control" "${GLOAM_DEBIAN}/copyright"
    "${CMAKE_SOURCE_DIR}/packaging/copyright")
  if(NOT GLOAM_DEBIAN_HEADING MATCHES "^gloam-manor \\(([^)]+)-[^-)]+\\)" OR
     NOT CMAKE_MATCH_1 STREQUAL GLOAM_VERSION)
    message(FATAL_ERROR "debian/changelog [${GLOAM_DEBIAN_HEADING}] is not of version ${GLOAM_VERSION}-N, "
      "the newest of packaging/changelog")
  endif()
  file(SHA256 "${GLOAM_DEBIAN}/copyright" debian_copyright)
  file(SHA256 "${CMAKE_SOURCE_DIR}/packaging/copyright" upstream_copyright)
  if(NOT debian_copyright STREQUAL upstream_copyright)
    message(FATAL_ERROR "debian/copyright differs from packaging/copyright: copy the one changed over the other")
  endif()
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
# What names no component is the program's.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
# Games for those who write games, not for every player: the template to start from, and the game
# the house marks as still in testing. They are installed beside the others, by the authors'
# package.
set(GLOAM_AUTHOR_GAMES minigame_template spooky_jumble)

# --- The program and the files laid beside it ---------------------------------------------------
install(TARGETS gloam-manor RUNTIME DESTINATION "${GLOAM_PROGRAM_DIR}")
install(DIRECTORY DESTINATION "${GLOAM_PROGRAM_DIR}/lib")

# The same files the build lays into the game folder, from the same lists.
set(GLOAM_SOUND_EXCLUDES "")
foreach(game ${GLOAM_AUTHOR_GAMES})
  list(APPEND GLOAM_SOUND_EXCLUDES PATTERN "${game}" EXCLUDE)
  install(DIRECTORY "${GAME_DIR}/sounds/${game}" DESTINATION "${GLOAM_DATA_DIR}/sounds" COMPONENT author)
endforeach()
foreach(f ${RUNTIME_TEXTS} ${RUNTIME_EXTRAS})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
  get_filename_component(sub "${rel}" DIRECTORY)
  set(component data)
  if(rel MATCHES "^extras/([^/]+)$" AND CMAKE_MATCH_1 IN_LIST GLOAM_AUTHOR_GAMES)
    set(component author)
  endif()
  install(FILES "${f}" DESTINATION "${GLOAM_DATA_DIR}/${sub}" COMPONENT ${component})
endforeach()
install(DIRECTORY "${GAME_DIR}/sounds" DESTINATION "${GLOAM_DATA_DIR}" COMPONENT data
  ${GLOAM_SOUND_EXCLUDES})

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

include("${GLOAM_PACKAGING}/author.cmake")

if(NOT EXISTS "${GLOAM_DEBIAN}/control")
  message(STATUS "No debian/ (a release tarball): the quick package target is left out")
  return()
endif()

# --- debian/control: what the Debian package of the program declares -----------------------------
# gloam_control_field(VAR PACKAGE FIELD): the field of that binary package's stanza, its lines
# joined; relations on the package's siblings and substitution variables (which debhelper fills
# in) left out.
file(READ "${GLOAM_DEBIAN}/control" GLOAM_CONTROL)
function(gloam_control_field var package field)
  string(REGEX MATCH "\nPackage: ${package}\n.*" stanza "${GLOAM_CONTROL}")
  string(REGEX REPLACE "\n\n.*" "" stanza "${stanza}")
  if(NOT stanza MATCHES "\n${field}:([^\n]*(\n[ \t][^\n]*)*)")
    message(FATAL_ERROR "debian/control: no ${field} for ${package}")
  endif()
  set(value "${CMAKE_MATCH_1}")
  if(field STREQUAL "Description")
    set(${var} "${value}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\n[ \t]+" " " value "${value}")
  string(REPLACE "," ";" items "${value}")
  set(kept "")
  foreach(item IN LISTS items)
    string(STRIP "${item}" item)
    if(item STREQUAL "" OR item MATCHES "^\\$\\{" OR item MATCHES "^gloam-manor")
      continue()
    endif()
    list(APPEND kept "${item}")
  endforeach()
  string(REPLACE ";" ", " kept "${kept}")
  set(${var} "${kept}" PARENT_SCOPE)
endfunction()
gloam_control_field(GLOAM_DEPENDS gloam-manor Depends)
gloam_control_field(GLOAM_RECOMMENDS gloam-manor Recommends)
gloam_control_field(GLOAM_DESCRIPTION gloam-manor Description)
# The synopsis on the first line; the long description's lines without their leading space, " ."
# an empty line.
string(REPLACE ";" "\\;" GLOAM_DESCRIPTION "${GLOAM_DESCRIPTION}")
string(REPLACE "\n" ";" GLOAM_DESCRIPTION "${GLOAM_DESCRIPTION}")
list(POP_FRONT GLOAM_DESCRIPTION GLOAM_SUMMARY)
string(STRIP "${GLOAM_SUMMARY}" GLOAM_SUMMARY)
set(GLOAM_LONG_DESCRIPTION "")
foreach(line IN LISTS GLOAM_DESCRIPTION)
  string(REGEX REPLACE "^ " "" line "${line}")
  if(line STREQUAL ".")
    set(line "")
  endif()
  if(NOT GLOAM_LONG_DESCRIPTION STREQUAL "")
    string(APPEND GLOAM_LONG_DESCRIPTION "\n")
  endif()
  string(APPEND GLOAM_LONG_DESCRIPTION "${line}")
endforeach()

# --- The Debian package -------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gloam-manor)
set(CPACK_PACKAGE_VERSION "${GLOAM_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The program and its data; the authors' part is left out, as Debian's player package leaves it.
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GLOAM_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${GLOAM_LONG_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "3QX Solutions <games@3qx.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLOAM_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds in the program (libcurl among it), as debian/control has it:
# the Lua modules it loads at run time, OpenAL's HRTF data sets, the large print's font, and the
# certificates that the house download over HTTPS checks servers against; the menus exist only as
# speech, so speech-dispatcher is needed and a voice for it recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${GLOAM_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${GLOAM_RECOMMENDS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# cpack reads this when it runs, so that a package made later, or again, carries the same times.
configure_file("${GLOAM_PACKAGING}/cpack_project.cmake.in" "${GLOAM_PACKAGING_OUT}/cpack_project.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${GLOAM_PACKAGING_OUT}/cpack_project.cmake")
# And after it has packed: the archive's member modes, which CPack takes from the umask, as
# dpkg-deb writes them.
set(CPACK_POST_BUILD_SCRIPTS "${GLOAM_PACKAGING}/cpack_post_build.cmake")
include(CPack)
