# Helpers that give every deliverable the same shape.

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

# corvane_shared_library(name SOURCES ... [LIBS ...] [EXPORT_PREFIX prefix])
# A shared library in the program folder, exporting only its extern "C" API.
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
  if(ARG_EXPORT_PREFIX)
    corvane_export_only(${name} ${ARG_EXPORT_PREFIX})
  endif()
endfunction()

# corvane_plugin(name SOURCES ... [LIBS ...])
# A record-file plug-in: build/bin/plugin/<name without lib>/<name>.so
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# corvane_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [SERIAL] [OUTPUT_DIR dir])
# A GoogleTest executable registered with CTest, test by test. SERIAL keeps
# the executable's tests from running at the same time as each other.
function(corvane_test name)
  cmake_parse_arguments(ARG "SERIAL" "OUTPUT_DIR" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
  endif()
  set(test_properties TIMEOUT 600)
  if(ARG_SERIAL)
    list(APPEND test_properties RESOURCE_LOCK ${name})
  endif()
  # Discovered tests take their properties through a generated script that
  # splits every list, so a test gets one label and one environment setting.
  list(LENGTH ARG_LABELS label_count)
  list(LENGTH ARG_ENV env_count)
  if(label_count GREATER 1 OR env_count GREATER 1)
    message(FATAL_ERROR "corvane_test(${name}): give one LABELS value and one ENV value at most")
  endif()
  if(ARG_LABELS)
    list(APPEND test_properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_ENV)
    list(APPEND test_properties ENVIRONMENT ${ARG_ENV})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    BUILD_RPATH "${CORVANE_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    CORVANE_BIN_DIR="${CORVANE_BIN_DIR}"
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${test_properties})
endfunction()
