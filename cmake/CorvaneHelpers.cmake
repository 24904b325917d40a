# Helpers that give every deliverable the same shape.

# corvane_add_folders(folder... [SCAN pattern...] [ELSEWHERE folder...])
# Adds each listed folder; a listed folder without a CMakeLists.txt stops the
# configure step. A folder that has a CMakeLists.txt matching the SCAN patterns
# (default: "*/CMakeLists.txt") but is neither listed nor named as added
# ELSEWHERE is named in a warning, so a new module or test folder is not
# dropped without notice.
function(corvane_add_folders)
  cmake_parse_arguments(ARG "" "" "SCAN;ELSEWHERE" ${ARGN})
  set(folders ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_SCAN)
    set(ARG_SCAN "*/CMakeLists.txt")
  endif()
  foreach(folder IN LISTS folders)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder}: listed, but has no CMakeLists.txt")
    endif()
    add_subdirectory(${folder})
  endforeach()
  set(patterns)
  foreach(pattern IN LISTS ARG_SCAN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${patterns})
  foreach(file IN LISTS present)
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder IN_LIST folders AND NOT folder IN_LIST ARG_ELSEWHERE)
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}/${folder} is not in the folder list and is not built")
    endif()
  endforeach()
endfunction()

# corvane_include_root(target spelling [FOLDER folder])
# Gives a target one public include root in which only its own folder
# (default: the current source folder) is visible, as "<spelling>/<file>.h".
# The root is a folder of links in the build tree, so no target needs a
# parent folder such as src/ on its include path.
function(corvane_include_root target spelling)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(link ${root}/${spelling})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${ARG_FOLDER} ${link} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Limits a library's dynamic symbols to the names that start with prefix
# (template code from the C++ library would otherwise be exported too).
function(corvane_export_only name prefix)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  file(WRITE ${map} "{\n  global: ${prefix}*;\n  local: *;\n};\n")
  target_link_options(${name} PRIVATE -Wl,--version-script=${map})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# Every library resolves all its symbols at link time; not in the fuzz
# build, where clang leaves the sanitizer runtime to the fuzz executable.
function(corvane_no_undefined name)
  if(NOT CORVANE_BUILD_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# corvane_shared_library(name SOURCES ... [LIBS ...] EXPORT_PREFIX prefix)
# A shared library in the program folder, exporting only its extern "C" API
# (the names that start with the prefix).
function(corvane_shared_library name)
  cmake_parse_arguments(ARG "" "EXPORT_PREFIX" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CORVANE_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  corvane_no_undefined(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_EXPORT_PREFIX)
    message(FATAL_ERROR "corvane_shared_library(${name}): EXPORT_PREFIX is required")
  endif()
  corvane_export_only(${name} ${ARG_EXPORT_PREFIX})
endfunction()

# corvane_plugin(name SOURCES ... [LIBS ...])
# A record-file plug-in: build/bin/plugin/<name without lib>/<name>.so,
# exporting only its REELFMT_ functions.
function(corvane_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  string(REGEX REPLACE "^lib" "" folder ${name})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CORVANE_BIN_DIR}/plugin/${folder}
    BUILD_RPATH "$ORIGIN/../.."
    INSTALL_RPATH "$ORIGIN/../..")
  corvane_no_undefined(${name})
  corvane_export_only(${name} REELFMT_)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# corvane_tool(name SOURCES ... [LIBS ...])
# A developer program (recording writers, generators): build/tools/<name>,
# kept out of the portable program folder.
function(corvane_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CORVANE_TOOLS_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# corvane_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [SERIAL] [OUTPUT_DIR dir])
# A GoogleTest executable registered with CTest, test by test, each test with
# all the LABELS and ENV values given. SERIAL keeps the executable's tests
# from running at the same time as each other. Tests whose results depend on
# wall-clock time under load carry the label "timing".
function(corvane_test name)
  cmake_parse_arguments(ARG "SERIAL" "OUTPUT_DIR" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
  endif()
  set(test_properties TIMEOUT 600)
  if(ARG_SERIAL)
    list(APPEND test_properties RESOURCE_LOCK ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    BUILD_RPATH "${CORVANE_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    CORVANE_BIN_DIR="${CORVANE_BIN_DIR}"
    CORVANE_TOOLS_DIR="${CORVANE_TOOLS_DIR}"
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES ${test_properties})
  # The discovery script splits every list it is handed, so labels and
  # environment values are set by a script of our own that CTest reads after
  # it, over the list of tests the discovery made.
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_LABELS ${label})
    set_property(GLOBAL APPEND PROPERTY CORVANE_TESTS_LABELLED_${label} ${name})
  endforeach()
  if(ARG_LABELS OR ARG_ENV)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${script}
      "foreach(test IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\" ENVIRONMENT \"${ARG_ENV}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# corvane_label_targets()
# One target per test label, "tests_<label>", that builds the test programs
# carrying the label, so a run of a few labels (the sanitizer runs) builds
# only what it runs. Called once all tests are added.
function(corvane_label_targets)
  get_property(labels GLOBAL PROPERTY CORVANE_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(programs GLOBAL PROPERTY CORVANE_TESTS_LABELLED_${label})
    add_custom_target(tests_${label})
    add_dependencies(tests_${label} ${programs})
  endforeach()
endfunction()
