# The dependency check on a small tree of its own: an include the declaration lacks, a
# declared module that is never included and a declared bundle each fail with a line
# naming the module, the other module and the file; exact declarations pass.
#   cmake -DWORK=<folder> -DCHECK=<cmake/DependencyCheck.cmake> -P DependencyCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})

# Three modules: base (folder base), nested (folder base2/inner) and top, which
# includes both (nested through its public header). Private headers, its own headers
# and commented-out lines do not count.
file(WRITE ${WORK}/src/base/include/base/Base.hpp "#pragma once\n")
file(WRITE ${WORK}/src/base/Base.cpp "#include \"base/Base.hpp\"\n#include \"Private.hpp\"\n")
file(WRITE ${WORK}/src/base2/inner/include/base2/inner/Inner.hpp "#pragma once\n#include <vector>\n")
file(WRITE ${WORK}/src/base2/inner/Inner.cpp "#include \"base2/inner/Inner.hpp\"\n")
file(WRITE ${WORK}/src/top/Top.cpp "#include \"top/Top.hpp\"\n  #  include \"base/Base.hpp\"\n// #include \"base2/inner/Inner.hpp\"\n")
set(top_header ${WORK}/src/top/include/top/Top.hpp)
file(WRITE ${top_header} "#pragma once\n#include \"base2/inner/Inner.hpp\"\n")

# One case: what top declares, whether the check passes, and a line its output holds.
function(check_case name top_deps expect_pass expected)
  file(WRITE ${WORK}/manifest.cmake
       "set(DEPCHECK_SOURCE_DIR ${WORK})\n"
       "set(DEPCHECK_DECLARED_IN src/CMakeLists.txt)\n"
       "set(DEPCHECK_MODULES base nested top)\n"
       "set(DEPCHECK_BUNDLES everything)\n"
       "set(DEPCHECK_DIR_base base)\nset(DEPCHECK_DEPS_base)\n"
       "set(DEPCHECK_DIR_nested base2/inner)\nset(DEPCHECK_DEPS_nested)\n"
       "set(DEPCHECK_DIR_top top)\nset(DEPCHECK_DEPS_top ${top_deps})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/manifest.cmake -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " shown "${out}${err}")
  string(FIND "${shown}" "${expected}" at)
  if(expect_pass AND rc EQUAL 0 OR NOT expect_pass AND NOT rc EQUAL 0)
    set(exit_ok TRUE)
  endif()
  if(NOT exit_ok OR at EQUAL -1)
    message(SEND_ERROR "case '${name}': exit ${rc}; expected \"${expected}\" in:\n${out}${err}")
  else()
    message(STATUS "case '${name}': as expected")
  endif()
endfunction()

check_case("exact declarations" "base;nested;some::outside_library" TRUE
           "the 3 modules declare exactly what they include")
check_case("an include the declaration lacks" "base" FALSE
           "top includes \"base2/inner/Inner.hpp\" in src/top/include/top/Top.hpp but does not declare nested: add it to top's DEPS in src/CMakeLists.txt")
check_case("a bundle declared" "base;nested;everything" FALSE
           "top declares the bundle everything; declare the modules it includes instead")
file(WRITE ${top_header} "#pragma once\n")
check_case("a declared module never included" "base;nested" FALSE
           "top declares nested but includes none of its headers: remove it from top's DEPS in src/CMakeLists.txt")
