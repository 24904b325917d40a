# Configures a copy of the top-level and test build files in which every
# module and test folder is a stub, then the same copy with one listed folder
# gone: the configure step must stop and name the folder, instead of building
# without the module and its tests.
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -DGENERATOR=... -P FolderLists.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/cmake DESTINATION ${WORK}/tree)
file(COPY ${SOURCE}/tests/CMakeLists.txt DESTINATION ${WORK}/tree/tests)
file(GLOB_RECURSE folder_files RELATIVE ${SOURCE}
  ${SOURCE}/src/*/CMakeLists.txt ${SOURCE}/tools/CMakeLists.txt ${SOURCE}/tests/*/CMakeLists.txt)
foreach(file IN LISTS folder_files)
  # Only the folders the lists name: their own sub-folders are theirs to add.
  if(file MATCHES "^(src/[^/]+|src/(lib|support)/[^/]+|tools|tests/[^/]+)/CMakeLists.txt$")
    file(WRITE ${WORK}/tree/${file} "# stands in for the folder's build file\n")
  endif()
endforeach()

# Configures the copy; answers the exit code and the output.
function(configure name result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/tree -B ${WORK}/${name} -G ${GENERATOR}
      -DCORVANE_BUILD_TESTS=ON
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}" PARENT_SCOPE)
endfunction()

configure(complete rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the complete copy does not configure:\n${out}")
endif()

foreach(missing IN ITEMS src/lib/libclipturn tests/clipturn)
  file(RENAME ${WORK}/tree/${missing}/CMakeLists.txt ${WORK}/tree/${missing}/CMakeLists.away)
  string(MAKE_C_IDENTIFIER "without-${missing}" name)
  configure(${name} rc out)
  file(RENAME ${WORK}/tree/${missing}/CMakeLists.away ${WORK}/tree/${missing}/CMakeLists.txt)
  if(rc EQUAL 0)
    message(FATAL_ERROR "configure passed without ${missing}:\n${out}")
  endif()
  # CMake wraps long messages.
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(NOT flat MATCHES "${missing}: listed, but has no CMakeLists.txt")
    message(FATAL_ERROR "configure without ${missing} failed without naming it:\n${out}")
  endif()
endforeach()
