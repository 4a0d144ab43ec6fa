# The dependency check: each module declares exactly the modules whose headers it
# includes. Run as a script (cmake -DMANIFEST=<file> -P DependencyCheck.cmake) on the
# manifest velquor_dependency_check() writes; it fails, naming the module, the
# declaration and the file, when
#   - a module includes a header of a module it does not declare (a transitive
#     declaration lets it compile, but the graph it draws is not the one it says), or
#   - a module declares a module whose headers it never includes, or
#   - a module declares one of the bundles (vq_platform, velquor_game) instead of the
#     modules it includes.
#
# The manifest sets:
#   DEPCHECK_SOURCE_DIR       the tree the module folders are relative to
#   DEPCHECK_DECLARED_IN      where the declarations are written (for the messages)
#   DEPCHECK_MODULES          every module's target name
#   DEPCHECK_DIR_<module>     its folder under src/ ("platform/net"); its headers are
#                             included as "<folder>/Header.hpp"
#   DEPCHECK_DEPS_<module>    what it declares (libraries that are not modules are
#                             left alone)
#   DEPCHECK_BUNDLES          targets that only gather modules
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST)
  message(FATAL_ERROR "dependency check: give the manifest with -DMANIFEST=<file>")
endif()
include(${MANIFEST})

set(failures 0)
# One plain line per difference (NOTICE: printed as it is, on stderr).
macro(fail text)
  message(NOTICE "dependency check: ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# A header "a/b/C.hpp" belongs to the module whose folder is "a" or "a/b".
foreach(module ${DEPCHECK_MODULES})
  set("module_of_${DEPCHECK_DIR_${module}}" ${module})
endforeach()

foreach(module ${DEPCHECK_MODULES})
  set(dir ${DEPCHECK_DIR_${module}})
  file(GLOB_RECURSE files ${DEPCHECK_SOURCE_DIR}/src/${dir}/*.cpp ${DEPCHECK_SOURCE_DIR}/src/${dir}/*.hpp)
  list(SORT files)
  # The modules this one includes, each with the first place that shows it.
  set(included "")
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      set(other "")
      if(header MATCHES "^([^/]+)/([^/]+)/")
        set(other "${module_of_${CMAKE_MATCH_1}/${CMAKE_MATCH_2}}")
      endif()
      if(NOT other AND header MATCHES "^([^/]+)/")
        set(other "${module_of_${CMAKE_MATCH_1}}")
      endif()
      if(other AND NOT other STREQUAL module AND NOT other IN_LIST included)
        list(APPEND included ${other})
        file(RELATIVE_PATH shown ${DEPCHECK_SOURCE_DIR} ${file})
        set(first_${other} "\"${header}\" in ${shown}")
      endif()
    endforeach()
  endforeach()

  set(declared "")
  foreach(dep ${DEPCHECK_DEPS_${module}})
    if(dep IN_LIST DEPCHECK_BUNDLES)
      fail("${module} declares the bundle ${dep}; declare the modules it includes instead (${DEPCHECK_DECLARED_IN})")
    elseif(dep IN_LIST DEPCHECK_MODULES)
      list(APPEND declared ${dep})
    endif()
  endforeach()

  foreach(other ${included})
    if(NOT other IN_LIST declared)
      fail("${module} includes ${first_${other}} but does not declare ${other}: add it to ${module}'s DEPS in ${DEPCHECK_DECLARED_IN}")
    endif()
  endforeach()
  foreach(other ${declared})
    if(NOT other IN_LIST included)
      fail("${module} declares ${other} but includes none of its headers: remove it from ${module}'s DEPS in ${DEPCHECK_DECLARED_IN}")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} difference(s) between the declared modules and the includes")
endif()
list(LENGTH DEPCHECK_MODULES count)
message(STATUS "dependency check: the ${count} modules declare exactly what they include")
