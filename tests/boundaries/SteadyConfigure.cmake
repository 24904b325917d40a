# Configures and builds a small project made with the build helpers (a shared
# library with its export map, the tests' header programs), then configures it
# again: files the configure step writes keep their time stamps when their text
# is the same, and the build has nothing to do, instead of relinking.
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -DGENERATOR=...
#         -DMAKE_PROGRAM=... -P SteadyConfigure.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/tree/probe.c "int PROBE_Answer(void) { return 42; }\n")
file(WRITE ${WORK}/tree/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(SteadyConfigure LANGUAGES C CXX)
list(APPEND CMAKE_MODULE_PATH ${SOURCE}/cmake)
include(CorvaneHelpers)
set(CORVANE_BIN_DIR \${CMAKE_BINARY_DIR}/bin)
find_package(GTest REQUIRED)
corvane_shared_library(libprobe SOURCES probe.c EXPORT_PREFIX PROBE_)
corvane_test_header_owners()
")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(generated ${WORK}/build/libprobe.exports.map ${WORK}/build/corvane_test_headers.cpp)
function(stamps out)
  set(list)
  foreach(file IN LISTS generated)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "the configure step wrote no ${file}")
    endif()
    file(TIMESTAMP ${file} stamp "%s")
    list(APPEND list ${stamp})
  endforeach()
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

set(configure ${CMAKE_COMMAND} -S ${WORK}/tree -B ${WORK}/build -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
run(${configure})
run(${CMAKE_COMMAND} --build ${WORK}/build)
stamps(before)
# Time stamps count whole seconds here: a rewrite must land in a later one.
run(${CMAKE_COMMAND} -E sleep 1.1)
run(${configure})
stamps(after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a configure with nothing changed wrote its files again:\n"
    "${generated}\n${before} -> ${after}")
endif()
run(${MAKE_PROGRAM} -C ${WORK}/build -n)
if(NOT out MATCHES "no work to do")
  message(FATAL_ERROR "a build after a configure with nothing changed has work to do:\n${out}")
endif()
