# Run by cpack once it has written the package, before it is copied out of the staging folder.
execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.sh" ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the modes of the package's members: ${CPACK_PACKAGE_FILES}")
endif()
