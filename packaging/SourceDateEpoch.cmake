# The one date of a build, in seconds since 1970: SOURCE_DATE_EPOCH when the tree is configured
# with it set (as Debian's package builds do), else the date of packaging/changelog's newest entry.
# Every date the build or CPack would take from the clock is this one instead, so that the same
# sources give the same package whenever they are built.

# The time of a Debian changelog's newest entry: the date of its first trailer line,
# " -- Name <address>  Tue, 22 Dec 2026 07:00:00 +0000" (RFC 5322, as Debian policy has it), read
# by date(1).
function(velm_changelog_epoch changelog out)
  file(READ ${changelog} text)
  if(NOT text MATCHES "\n -- [^\n]*>  ([A-Z][a-z][a-z], [^\n]+)\n")
    message(FATAL_ERROR "${changelog}: no trailer line with a date in its newest entry")
  endif()
  execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${changelog}: '${CMAKE_MATCH_1}' is no date")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VELM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  if(NOT VELM_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${VELM_SOURCE_DATE_EPOCH}', not a number of seconds")
  endif()
else()
  velm_changelog_epoch(${CMAKE_CURRENT_LIST_DIR}/changelog VELM_SOURCE_DATE_EPOCH)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
