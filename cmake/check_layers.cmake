# Refuses an include that points up or sideways across the project's layers.
#
#   cmake -DROOT=<top of the tree> -P cmake/check_layers.cmake
#
# Every source and header under the layers' folders is read; each of its quoted includes must
# name a file of its own layer or of a layer below it. Tests, benchmarks and fuzz targets sit
# above everything and are not checked. Prints each offending include and fails when there is one.

cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()

# The layers, bottom first: a name, the folder (or file) prefixes it owns, and the layers it
# uses directly. A prefix is matched against the path as written in the include.
set(layers types text kernel storage registry gdi window controls menus shell platform
  res base batch menu skin app device frontend tools)

set(types_prefixes platform/types.h)
set(text_prefixes platform/text/)
set(text_uses types)
set(kernel_prefixes platform/kernel/)
set(kernel_uses text)
set(storage_prefixes platform/storage/)
set(storage_uses kernel)
set(registry_prefixes platform/registry/)
set(registry_uses kernel)
set(gdi_prefixes platform/gdi/)
set(gdi_uses kernel)
set(window_prefixes platform/window/)
set(window_uses gdi)
set(controls_prefixes platform/controls/)
set(controls_uses window)
set(menus_prefixes platform/menus/)
set(menus_uses window)
set(shell_prefixes platform/shell/)
set(shell_uses storage registry controls menus)
set(platform_prefixes platform/)
set(platform_uses shell)
# Talvo: the resources, then a base (settings record, menu index, hotkey ids, display scale,
# utilities), then batch files, menus, skins and the application at the top.
set(res_prefixes res/)
set(res_uses platform)
set(base_prefixes app/base/ app/util/)
set(base_uses res)
set(batch_prefixes batch/)
set(batch_uses base)
set(menu_prefixes menu/)
set(menu_uses batch)
set(skin_prefixes skin/)
set(skin_uses menu)
set(app_prefixes app/)
set(app_uses skin)
# The emulated device sits on the platform beside Talvo; the front end puts both together.
set(device_prefixes device/)
set(device_uses platform)
set(frontend_prefixes frontend/)
set(frontend_uses device app)
# The host tools work on Talvo's files through the menu library, and render shows a menu on a
# headless device with the program on it, as the front end puts them together.
set(tools_prefixes tools/)
set(tools_uses device app)

# The layer of a path: the one with the longest matching prefix, or empty.
function(layer_of path out)
  set(best "")
  set(bestLength 0)
  foreach(layer ${layers})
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
foreach(layer ${layers})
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

set(folders platform res app batch menu skin device frontend tools)
set(files)
foreach(folder ${folders})
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(violations 0)
foreach(file ${files})
  layer_of("${file}" own)
  if(NOT own)
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    layer_of("${included}" theirs)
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
  message(FATAL_ERROR "layering: ${violations} include(s) across the layers in ${count} files")
endif()
message("layering: ${count} files, every include points down")
