# The one date of a build, in seconds since 1970: SOURCE_DATE_EPOCH when the tree is configured
# with it set (as Debian's package builds do), else the date of packaging/changelog's newest entry.
# Every date the build or CPack would take from the clock is this one instead, so that the same
# sources give the same package whenever they are built.

# Days from 1970-01-01 to YEAR-MONTH-DAY (MONTH 1 to 12) in the Gregorian calendar, counted in
# years that start in March so that a leap day falls at a year's end.
function(velm_days_since_1970 year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The time of a Debian changelog's newest entry: the date of its first trailer line,
# " -- Name <address>  Tue, 22 Dec 2026 07:00:00 +0000" (RFC 5322, as Debian policy has it).
function(velm_changelog_epoch changelog out)
  file(READ ${changelog} text)
  set(date_pattern "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])")
  set(time_pattern "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])")
  if(NOT text MATCHES "\n -- [^\n]*>  [A-Z][a-z][a-z], ${date_pattern} ${time_pattern}\n")
    message(FATAL_ERROR "${changelog}: no trailer line with a date in its newest entry")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  set(second ${CMAKE_MATCH_6})
  set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: '${CMAKE_MATCH_2}' is no month")
  endif()
  math(EXPR month "${month} + 1")
  velm_days_since_1970(${year} ${month} ${day} days)
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - ${offset}")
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
