# Runs a program in two processes, each with a user folder of its own, and compares what
# they print; a third run may leave a picture.
#   cmake -DDRIVER=<program> -DWORK=<folder> -DFIRST=<arguments> -DSECOND=<arguments>
#         [-DNAMES=<first>|<second>]   the runs' names: their folders and the failure texts
#                                      (drawing|quiet)
#         [-DLINES=<regular expression>] the lines compared (the state hash lines "update N hash H
#                                      flimbs F"); ALL: the whole output
#         [-DCOUNT=<n>]                how many of those lines each run must print
#         [-DHOLDS=<regular expression>] what the first run must print
#         [-DPICTURE_DRIVER=<program> -DPICTURE_ARGS=<arguments>] the third run
#         [-DFILES=<file>|...]         what the runs must leave
#         [-DSHOW=first|second]        whose output the test shows (second)
#   -P CompareRuns.cmake
# Arguments are separated by "|".
foreach(required DRIVER WORK FIRST SECOND)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CompareRuns.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT NAMES)
  set(NAMES "drawing|quiet")
endif()
string(REPLACE "|" ";" names "${NAMES}")
list(GET names 0 firstName)
list(GET names 1 secondName)
if(NOT SHOW)
  set(SHOW second)
endif()
if(NOT LINES)
  set(LINES "update [0-9]+ hash [0-9a-f]+ flimbs [0-9]+")
endif()

file(REMOVE_RECURSE "${WORK}")
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ALSOFT_DRIVERS} null)
foreach(run first second)
  file(MAKE_DIRECTORY "${WORK}/${${run}Name}")
  set(ENV{FLIMBS_HOME} "${WORK}/${${run}Name}")
  string(TOUPPER "${run}" key)
  string(REPLACE "|" ";" arguments "${${key}}")
  execute_process(COMMAND "${DRIVER}" ${arguments}
                  OUTPUT_VARIABLE ${run} ERROR_VARIABLE ${run}Errors RESULT_VARIABLE ${run}Result)
  if(NOT ${run}Result EQUAL 0)
    message(FATAL_ERROR "the ${${run}Name} run failed (${${run}Result}):\n${${run}}\n${${run}Errors}")
  endif()
  if(LINES STREQUAL "ALL")
    set(${run}Lines "${${run}}")
  else()
    string(REGEX MATCHALL "${LINES}" ${run}Lines "${${run}}")
  endif()
endforeach()

if(DEFINED COUNT)
  list(LENGTH secondLines count)
  if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "expected ${COUNT} lines, got ${count}:\n${second}")
  endif()
endif()
if(NOT firstLines STREQUAL secondLines)
  message(FATAL_ERROR "the runs differ:\n--- ${firstName} ---\n${first}\n--- ${secondName} ---\n${second}")
endif()
if(HOLDS AND NOT first MATCHES "${HOLDS}")
  message(FATAL_ERROR "the ${firstName} run does not print ${HOLDS}:\n${first}")
endif()
message(STATUS "${${SHOW}}")

if(PICTURE_DRIVER)
  file(MAKE_DIRECTORY "${WORK}/picture")
  set(ENV{FLIMBS_HOME} "${WORK}/picture")
  string(REPLACE "|" ";" arguments "${PICTURE_ARGS}")
  execute_process(COMMAND "${PICTURE_DRIVER}" ${arguments}
                  OUTPUT_VARIABLE picture ERROR_VARIABLE pictureErrors RESULT_VARIABLE pictureResult)
  if(NOT pictureResult EQUAL 0)
    message(FATAL_ERROR "the picture run failed (${pictureResult}):\n${picture}\n${pictureErrors}")
  endif()
endif()
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no file ${file}")
  endif()
endforeach()
