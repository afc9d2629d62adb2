# Run by cpack once it has made the package and before it copies it out of its staging folder
# (CPACK_POST_BUILD_SCRIPTS).

# CPack gives the package's three members (debian-binary, control.tar.gz, data.tar.gz) the modes of
# the files it made them from, and so the umask of the packing; each gets the mode dpkg-deb gives
# them, 100644, in its header in the package's ar archive. A header is 60 bytes: name (16), date
# (12), owner (6), group (6), mode (8), size (10) and an end mark (2); a member is padded to an
# even length.
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/member-mode)
file(WRITE ${mode_field} "100644  ")
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  set(header 8) # after the archive's "!<arch>\n"
  while(header LESS size)
    file(READ ${package} fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode "${header} + 40")
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode} conv=notrunc status=none
      INPUT_FILE ${mode_field} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot set the mode of a member of ${package}: ${status}")
    endif()
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE ${mode_field})
