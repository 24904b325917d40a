# Copies the libraries' public headers with the shared type header into a
# folder of their own and compiles a C and a C++ caller against that folder
# alone: a caller outside this source tree needs nothing else.
#   cmake -DC_COMPILER=... -DCXX_COMPILER=... -DWORK=... -DHEADERS="a|b|..." -P PublicHeaders.cmake
string(REPLACE "|" ";" HEADERS "${HEADERS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/include/platform)
foreach(header IN LISTS HEADERS)
  get_filename_component(name ${header} NAME)
  if(name STREQUAL "wintypes.h")
    file(COPY ${header} DESTINATION ${WORK}/include/platform)
  else()
    file(COPY ${header} DESTINATION ${WORK}/include)
  endif()
endforeach()

set(caller "#include \"clipturn_api.h\"\n#include \"glasspan_api.h\"\n#include \"reelfmt_api.h\"\n#include \"trackout_api.h\"\n#include \"kartu_api.h\"\nint main(void) { int (*initialize)(void) = CLIPTURN_Initialize; (void)initialize; return REELFMT_OK; }\n")
file(WRITE ${WORK}/caller.c "${caller}")
file(WRITE ${WORK}/caller.cpp "${caller}")

foreach(check IN ITEMS "${C_COMPILER};-std=c11;caller.c" "${CXX_COMPILER};-std=c++17;caller.cpp")
  list(GET check 0 compiler)
  list(GET check 1 standard)
  list(GET check 2 source)
  execute_process(
    COMMAND ${compiler} ${standard} -fsyntax-only -Wall -Wextra -Werror -I${WORK}/include ${source}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source} does not compile against the public headers alone:\n${out}")
  endif()
endforeach()
