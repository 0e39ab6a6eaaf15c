# Run by CPack on the staged files before they are packed: strips the
# programs as Debian's dh_strip does, the debugging symbols and the
# compiler's .comment and .note sections too.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")  # \x7fELF
    execute_process(
      COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded "${file}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not strip ${file}")
    endif()
  endif()
endforeach()
