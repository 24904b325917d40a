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

# corvane_write_if_changed(path text)
# Writes a generated file only when its text differs from what is there, so a
# configure with nothing changed leaves its time stamp, and everything built
# from it, alone.
function(corvane_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# Limits a library's dynamic symbols to the names that start with prefix
# (template code from the C++ library would otherwise be exported too).
function(corvane_export_only name prefix)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  corvane_write_if_changed(${map} "{\n  global: ${prefix}*;\n  local: *;\n};\n")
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

# corvane_test(name SOURCES ... [SEPARATE ...] [LIBS ...] [LABELS ...] [ENV ...] [SERIAL]
#              [LOCK lock] [OUTPUT_DIR dir])
# A GoogleTest executable registered with CTest, test by test, each test with
# all the LABELS and ENV values given. Its SOURCES are compiled as one unit
# (see CORVANE_UNITY_BUILD); SEPARATE sources, whose helpers share names with
# those of the other sources, are compiled on their own. SERIAL keeps the executable's tests
# from running at the same time as each other; LOCK does the same with a lock
# of the given name, which the tests of other programs that use the same thing
# (a copy of the program folder) take as well. Tests whose results depend on
# wall-clock time under load carry the label "timing".
function(corvane_test name)
  cmake_parse_arguments(ARG "SERIAL" "OUTPUT_DIR;LOCK" "SOURCES;SEPARATE;LIBS;LABELS;ENV" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
  endif()
  set(test_properties TIMEOUT 600)
  if(ARG_LOCK)
    list(APPEND test_properties RESOURCE_LOCK ${ARG_LOCK})
  elseif(ARG_SERIAL)
    list(APPEND test_properties RESOURCE_LOCK ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES} ${ARG_SEPARATE})
  if(ARG_SEPARATE)
    set_source_files_properties(${ARG_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    BUILD_RPATH "${CORVANE_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  corvane_test_headers(${name} ${ARG_LIBS})
  corvane_test_definitions(${name} PRIVATE)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES ${test_properties})
  # The discovery script splits every list it is handed, so labels and
  # environment values are set by a script of our own that CTest reads after
  # it, over the list of tests the discovery made: each test once, with the
  # program's values or those of its suite's part (corvane_test_suites).
  corvane_add_test_labels(${name} ${ARG_LABELS})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  set(parts ${CMAKE_CURRENT_BINARY_DIR}/${name}_parts.cmake)
  file(WRITE ${parts} "")
  # "Suite.Test", or "Prefix/Suite.Test/0" for a parameterized test.
  file(WRITE ${script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  string(REGEX REPLACE \"^([^./]*/)?([^.]*)\\\\..*\" \"\\\\2\" suite \"\${test}\")\n"
    "  set(labels \"${ARG_LABELS}\")\n"
    "  set(environment \"${ARG_ENV}\")\n"
    "  set(lock \"\")\n"
    "  include(\"${parts}\")\n"
    "  if(lock)\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\"\n"
    "      ENVIRONMENT \"\${environment}\" RESOURCE_LOCK \"\${lock}\")\n"
    "  else()\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\"\n"
    "      ENVIRONMENT \"\${environment}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# corvane_test_suites(name part SUITES suite... [LABELS ...] [ENV ...] [SERIAL] [LOCK lock])
# Gives the tests of the named suites in test program <name> labels and
# environment values of their own, in place of the program's, so that tests
# which need another environment (a copy of the program folder, a display, a
# clock that must not lag) share their folder's program instead of being
# linked into one of their own. SERIAL keeps these tests from running at the
# same time as each other; LOCK does so with a lock of the given name (see
# corvane_test).
# Call it in the folder that added the program.
function(corvane_test_suites name part)
  cmake_parse_arguments(ARG "SERIAL" "LOCK" "SUITES;LABELS;ENV" ${ARGN})
  if(NOT ARG_SUITES)
    message(FATAL_ERROR "corvane_test_suites(${name} ${part}): SUITES is required")
  endif()
  corvane_add_test_labels(${name} ${ARG_LABELS})
  set(lock "")
  if(ARG_LOCK)
    set(lock ${ARG_LOCK})
  elseif(ARG_SERIAL)
    set(lock ${name}_${part})
  endif()
  list(JOIN ARG_SUITES "|" suites)
  file(APPEND ${CMAKE_CURRENT_BINARY_DIR}/${name}_parts.cmake
    "if(suite MATCHES \"^(${suites})$\")\n"
    "  set(labels \"${ARG_LABELS}\")\n"
    "  set(environment \"${ARG_ENV}\")\n"
    "  set(lock \"${lock}\")\n"
    "endif()\n")
endfunction()

# The test program builds for each of the labels (see corvane_label_targets).
function(corvane_add_test_labels name)
  foreach(label IN LISTS ARGN)
    get_property(programs GLOBAL PROPERTY CORVANE_TESTS_LABELLED_${label})
    if(NOT name IN_LIST programs)
      set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_LABELS ${label})
      set_property(GLOBAL APPEND PROPERTY CORVANE_TESTS_LABELLED_${label} ${name})
    endif()
  endforeach()
endfunction()

# Where a test program or a test helper finds the build's folders.
function(corvane_test_definitions target scope)
  target_compile_definitions(${target} ${scope}
    CORVANE_BIN_DIR="${CORVANE_BIN_DIR}"
    CORVANE_TOOLS_DIR="${CORVANE_TOOLS_DIR}"
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# corvane_test_header_owners()
# Two programs whose precompiled headers the test programs reuse: GoogleTest
# and the standard library, and the same with Qt's widget headers. Most of a
# test file's compile time goes into these headers. They are programs so that
# the headers are compiled with the test programs' own code-model options.
# A header whose text depends on a per-program definition (QTest reads the
# test folders Qt defines) cannot be shared and stays out.
function(corvane_test_header_owners)
  set(std_headers <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstring> <filesystem>
    <fstream> <functional> <memory> <mutex> <string> <thread> <vector>)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/corvane_test_headers.cpp)
  corvane_write_if_changed(${source} "int main() { return 0; }\n")
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  foreach(owner corvane_test_headers corvane_test_headers_qt)
    add_executable(${owner} EXCLUDE_FROM_ALL ${source})
    set_target_properties(${owner} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${owner} PRIVATE GTest::gtest)
  endforeach()
  target_precompile_headers(corvane_test_headers PRIVATE <gtest/gtest.h> ${std_headers})
  target_link_libraries(corvane_test_headers_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(corvane_test_headers_qt PRIVATE
    <gtest/gtest.h> ${std_headers} <QApplication> <QDir> <QFile> <QFileInfo> <QImage>
    <QPainter> <QTemporaryDir> <QTimer> <QWidget>)
endfunction()

# Whether target or what it links, directly or not, uses Qt's widgets.
function(corvane_uses_qt out target)
  set(found OFF)
  if(target STREQUAL "Qt6::Widgets")
    set(found ON)
  elseif(TARGET ${target} AND NOT target MATCHES "^Qt6::")
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      set(links)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link AND NOT link MATCHES "-NOTFOUND$")
          corvane_uses_qt(linked ${link})
          if(linked)
            set(found ON)
            break()
          endif()
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# corvane_test_headers(program lib...)
# Compiles a test program with the tests' precompiled headers: the Qt ones
# when it links Qt's widgets, directly or not.
function(corvane_test_headers target)
  if(NOT TARGET corvane_test_headers)
    return()
  endif()
  set(owner corvane_test_headers)
  foreach(lib IN LISTS ARGN)
    corvane_uses_qt(qt ${lib})
    if(qt)
      set(owner corvane_test_headers_qt)
      break()
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ${owner})
  # GCC 12 behind these headers takes a long string moved by operator+ for one
  # in its small buffer and warns of a copy out of bounds that never happens.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds;-Wno-stringop-overflow>")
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
