# Makes the catalogs of the player's languages, run by the build as
#   cmake -DSOURCE=... -DOUT=... -DLOCALE=... -DLISTS=lists.cmake -P po/catalogs.cmake
# where lists.cmake sets LANGS (es ...), SOURCES (the C++ files) and LUA_SOURCES (the Lua files).
# The template of every text (OUT/gloam-manor.pot) from the sources; each language's po/LANG.po
# merged with it (OUT/LANG.po, the source file left as it is: "make update-po" writes it back);
# the binary catalogs LOCALE/LANG/LC_MESSAGES/gloam-manor.mo; and the pseudo-language en@pseudo,
# every text marked "[~ text ~]", for the tests that look for texts that bypass the catalog.
include("${LISTS}")
set(pot "${OUT}/gloam-manor.pot")
set(common --from-code=UTF-8 --add-comments=TRANSLATORS: --package-name=gloam-manor
  --msgid-bugs-address=https://3qx.example/gloam-manor/bugs/ --sort-by-file
  --keyword=_ --keyword=N_ --keyword=ngettext:1,2)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE status
    OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "${line}\n${errors}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${OUT}")
run(xgettext ${common} --language=C++ --keyword=plural:1,2 -o "${pot}.new" ${SOURCES})
run(xgettext ${common} --language=Lua --keyword=tr._ --keyword=kit._ --keyword=kit.N_
  --keyword=kit.ngettext:1,2
  -j -o "${pot}.new" ${LUA_SOURCES})
file(READ "${pot}.new" text)
string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
file(WRITE "${pot}" "${text}")
file(REMOVE "${pot}.new")

foreach(lang ${LANGS})
  run(msgmerge --quiet --no-fuzzy-matching -o "${OUT}/${lang}.po" "po/${lang}.po" "${pot}")
  file(MAKE_DIRECTORY "${LOCALE}/${lang}/LC_MESSAGES")
  run(msgfmt --check -o "${LOCALE}/${lang}/LC_MESSAGES/gloam-manor.mo" "${OUT}/${lang}.po")
endforeach()

set(pseudo "${OUT}/en@pseudo.po")
run(msginit --no-translator --locale=en_US.UTF-8 -i "${pot}" -o "${OUT}/en.po")
# A file of sed commands: brackets in an argument would keep CMake from splitting the list.
file(WRITE "${OUT}/pseudo.sed" "1s/^/[~ /\n\$s/\$/ ~]/\n")
run(msgfilter --keep-header -i "${OUT}/en.po" -o "${pseudo}" sed -f "${OUT}/pseudo.sed")
file(MAKE_DIRECTORY "${LOCALE}/en@pseudo/LC_MESSAGES")
run(msgfmt -o "${LOCALE}/en@pseudo/LC_MESSAGES/gloam-manor.mo" "${pseudo}")

if(UPDATE)
  foreach(lang ${LANGS})
    file(COPY_FILE "${OUT}/${lang}.po" "${SOURCE}/po/${lang}.po")
  endforeach()
endif()
