# Removes the sounds of OUTDIR that no recipe makes any more (NAMES: the recipes' names joined
# with "|"), so that a renamed recipe's old sound is neither offered by learn sounds nor installed.
#   cmake -DOUTDIR=DIR -DNAMES=a|b -P prune_sounds.cmake
cmake_minimum_required(VERSION 3.18)
string(REPLACE "|" ";" names "${NAMES}")
file(GLOB made "${OUTDIR}/*.opus")
foreach(f IN LISTS made)
  get_filename_component(name "${f}" NAME_WLE)
  if(NOT name IN_LIST names)
    file(REMOVE "${f}")
    message(STATUS "Removed ${f}: no recipe makes it now")
  endif()
endforeach()
