# Builds each probe target and checks that it passes or fails as expected; a
# failing probe must fail on its own include, not on something else.
#   cmake -DBUILD=<build folder> -DPROBES="target:header:pass|..." -P FrontLayers.cmake
string(REPLACE "|" ";" probes "${PROBES}")
foreach(probe IN LISTS probes)
  string(REPLACE ":" ";" fields "${probe}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 expect)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${target} should build:\n${out}")
  elseif(expect STREQUAL "fail")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${target} built, but its library does not use ${header}")
    endif()
    string(FIND "${out}" "${header}: No such file or directory" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${target} failed, but not on ${header}:\n${out}")
    endif()
  endif()
endforeach()
