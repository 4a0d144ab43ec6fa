# One library per source folder: every .cpp in the folder is part of it, so adding a
# file needs no edit here. Our own code builds with warnings as errors.
#
# A module's public headers live in src/<dir>/include/<dir>/ and are included as
# "<dir>/Header.hpp"; only that folder is exported, so a library sees the public
# headers of the libraries it declares and nothing else. Headers beside the sources
# are the module's own (and its tests').
# GCC 12 at -O3 reports impossible overlaps inside std::string's own copy for ordinary
# string concatenation (a known false positive of its -Wrestrict), so that one is off.
set(VELQUOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# Records what a module declares, for the dependency check.
function(velquor_declare_module NAME DIR)
  set_property(GLOBAL APPEND PROPERTY VELQUOR_MODULES ${NAME})
  set_property(GLOBAL PROPERTY VELQUOR_MODULE_DIR_${NAME} ${DIR})
  set_property(GLOBAL PROPERTY VELQUOR_MODULE_DEPS_${NAME} ${ARGN})
endfunction()

function(velquor_module NAME DIR)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  velquor_declare_module(${NAME} ${DIR} ${ARG_DEPS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${DIR}/*.cpp)
  if(sources)
    add_library(${NAME} STATIC ${sources})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src/${DIR}/include
                                       PRIVATE ${CMAKE_SOURCE_DIR}/src/${DIR})
    target_compile_options(${NAME} PRIVATE ${VELQUOR_WARNINGS})
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY VELQUOR_STATIC_MODULES ${NAME})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src/${DIR}/include)
    target_link_libraries(${NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The link check: for each static module, a program that pulls in every object of the
# module and links only the libraries the module declares. A module that calls into a
# library it does not declare fails to link here (a plain static link would hide it as
# long as some other library happened to bring the code in). `cmake --build --target
# link_check` builds them; CI does.
function(velquor_link_checks)
  get_property(modules GLOBAL PROPERTY VELQUOR_STATIC_MODULES)
  set(main ${CMAKE_BINARY_DIR}/link_check_main.cpp)
  file(WRITE ${main} "int main() { return 0; }\n")
  add_custom_target(link_check)
  foreach(module ${modules})
    add_executable(link_check_${module} EXCLUDE_FROM_ALL ${main})
    target_link_libraries(link_check_${module} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
    set_target_properties(link_check_${module} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_check)
    add_dependencies(link_check link_check_${module})
  endforeach()
endfunction()

# The dependency check (cmake/DependencyCheck.cmake): every module declares exactly
# the modules whose headers it includes. Part of every build: the build stops when a
# declaration and the includes differ. BUNDLES are targets that only gather modules
# (for tests and tools), which a module never declares.
function(velquor_dependency_check)
  cmake_parse_arguments(ARG "" "" "BUNDLES" ${ARGN})
  get_property(modules GLOBAL PROPERTY VELQUOR_MODULES)
  set(manifest ${CMAKE_BINARY_DIR}/dependency_check_manifest.cmake)
  set(text "set(DEPCHECK_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND text "set(DEPCHECK_DECLARED_IN \"src/CMakeLists.txt\")\n")
  string(APPEND text "set(DEPCHECK_MODULES ${modules})\n")
  string(APPEND text "set(DEPCHECK_BUNDLES ${ARG_BUNDLES})\n")
  set(inputs "")
  foreach(module ${modules})
    get_property(dir GLOBAL PROPERTY VELQUOR_MODULE_DIR_${module})
    get_property(deps GLOBAL PROPERTY VELQUOR_MODULE_DEPS_${module})
    string(APPEND text "set(DEPCHECK_DIR_${module} ${dir})\n")
    string(APPEND text "set(DEPCHECK_DEPS_${module} ${deps})\n")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.hpp)
    list(APPEND inputs ${files})
  endforeach()
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}" @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/dependency_check.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CMAKE_SOURCE_DIR}/cmake/DependencyCheck.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${manifest} ${CMAKE_SOURCE_DIR}/cmake/DependencyCheck.cmake ${inputs}
    COMMENT "Checking that each module declares exactly the modules it includes"
    VERBATIM)
  add_custom_target(dependency_check ALL DEPENDS ${stamp})
  # Checked before any module compiles, so an undeclared include is reported as such
  # rather than as a header the compiler cannot find.
  foreach(module ${modules})
    get_target_property(type ${module} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${module} dependency_check)
    endif()
  endforeach()
endfunction()

# One test program per test folder, each case registered with ctest.
# What every test process runs with (test programs and the end-to-end scripts).
# The sanitizers leave __tls_get_addr alone: tracking the dynamic TLS of the libraries
# loaded at run time (the GL driver) let the leak check at exit scan a bogus range of
# it in some runs of the window tests and crash ("Tracer caught signal 11" in
# ScanRangeForPointers). Our own code is linked in, its thread-locals in static TLS,
# which the check still scans.
set(VELQUOR_TEST_ENVIRONMENT
    "ASAN_OPTIONS=intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
    "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
    "MESA_SHADER_CACHE_DISABLE=true")
# Test discovery hands the properties through two scripts of its own, each of which
# would split the list into separate properties; escaped this deep, the list arrives
# as one value.
string(REPLACE ";" [=[\\\\\\\\;]=] VELQUOR_TEST_ENVIRONMENT_ESCAPED "${VELQUOR_TEST_ENVIRONMENT}")

function(velquor_tests NAME DIR)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${NAME} ${sources})
  # A test program sees its module's own headers too; everything else comes through
  # the libraries it links.
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${DIR})
    target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src/${DIR})
  endif()
  target_compile_options(${NAME} PRIVATE ${VELQUOR_WARNINGS})
  target_compile_definitions(${NAME} PRIVATE
    VELQUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELQUOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test device that opens its preferences in the default folder keeps them in the
  # build tree, never in the user's own data folder. Mesa's shader cache stays off: it
  # writes into the user's home, and its writer thread, still busy as a test program
  # exits, crashes the leak checker's stop-the-world.
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "${VELQUOR_TEST_ENVIRONMENT_ESCAPED}")
endfunction()
