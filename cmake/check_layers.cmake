# Refuses an include that points up or sideways across the project's layers.
#
#   cmake -DROOT=<top of the tree> -P cmake/check_layers.cmake
#
# Every source and header under the layers' folders is read. Each must belong to a layer of
# cmake/layers.cmake; each of its quoted includes must name a file of its own layer or of a layer
# below it; a project header is never included with angle brackets (which would look for it
# among the system's first). Tests, benchmarks and fuzz targets sit above everything and are not
# checked. Prints each offence and fails when there is one.

cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# The layer of a path: the one with the longest matching prefix, or empty.
function(layer_of path out)
  set(best "")
  set(bestLength 0)
  foreach(layer ${TALVO_LAYERS})
    foreach(prefix ${${layer}_prefixes})
      string(LENGTH "${prefix}" length)
      string(SUBSTRING "${path}" 0 ${length} head)
      if(head STREQUAL prefix AND length GREATER bestLength)
        set(best ${layer})
        set(bestLength ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# What each layer may include: itself and everything below it, through the uses.
foreach(layer ${TALVO_LAYERS})
  set(reach ${layer})
  set(pending ${${layer}_uses})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND pending ${${next}_uses})
    endif()
  endwhile()
  set(${layer}_reach ${reach})
endforeach()

set(violations 0)

# Every top-level folder that holds sources is a layer's, or one of those above everything.
set(above tests bench fuzz packaging)
file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
foreach(top ${tops})
  # A build folder (it holds a CMake cache) is no part of the tree.
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR EXISTS ${ROOT}/${top}/CMakeCache.txt OR top MATCHES "^\\."
     OR top IN_LIST above OR top IN_LIST TALVO_LAYER_FOLDERS)
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp)
  if(sources)
    message("layering: the folder ${top}/ holds sources and belongs to no layer")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

set(files)
foreach(folder ${TALVO_LAYER_FOLDERS})
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(SORT files)

foreach(file ${files})
  layer_of("${file}" own)
  if(NOT own)
    message("layering: ${file} belongs to no layer")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
    layer_of("${included}" theirs)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
      if(theirs)
        message("layering: ${file} includes the project's <${included}> with angle brackets")
        math(EXPR violations "${violations} + 1")
      endif()
      continue()
    endif()
    if(NOT theirs)
      message("layering: ${file} (${own}) includes \"${included}\", which is in no layer")
      math(EXPR violations "${violations} + 1")
    elseif(NOT theirs IN_LIST ${own}_reach)
      message("layering: ${file} (${own}) includes \"${included}\" (${theirs}), which ${own} may not use")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(violations GREATER 0)
  message(FATAL_ERROR "layering: ${violations} offence(s) against the layers in ${count} files")
endif()
message("layering: ${count} files, each in its layer, every include points down")
