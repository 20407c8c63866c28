# Refuses an include that crosses the layers the wrong way. Run by the build
# before a library's sources compile (orvo_layer in OrvoTarget.cmake), and by
# a test over a file with a deliberate wrong include:
#
#   cmake -DLAYER=store -DALLOWED="app/store;common;db;devlink/QXData.h"
#         -DNO_WIDGETS=ON -DWIDGETS_DIR=/usr/include/.../QtWidgets
#         -DSOURCES="a.cpp;a.h" [-DSTAMP=file] -P CheckLayers.cmake
#
# A quoted include that names one of the tree's folders must lie under one
# of ALLOWED (a folder, or a single file); with NO_WIDGETS, an include that
# is a header of Qt Widgets is refused too. Every refusal names the file,
# the line and the include, and the build stops.

cmake_minimum_required(VERSION 3.25)

set(tree_folders app common db devlink hcomm reportlib tools tests bench)
set(failures "")

foreach(source IN LISTS SOURCES)
  set(number 0)
  file(STRINGS "${source}" all_lines)
  foreach(line IN LISTS all_lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(bracket "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(bracket STREQUAL "\"")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT top IN_LIST tree_folders OR NOT header MATCHES "/")
        continue()
      endif()
      set(allowed FALSE)
      foreach(prefix IN LISTS ALLOWED)
        if(header STREQUAL prefix OR header MATCHES "^${prefix}/")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        list(APPEND failures "${source}:${number}: the ${LAYER} layer may not include \"${header}\"")
      endif()
    elseif(NO_WIDGETS AND WIDGETS_DIR)
      get_filename_component(name "${header}" NAME)
      if(header MATCHES "^QtWidgets/" OR EXISTS "${WIDGETS_DIR}/${name}" AND NOT IS_DIRECTORY "${WIDGETS_DIR}/${name}")
        list(APPEND failures "${source}:${number}: the ${LAYER} layer has no windows, so no <${header}>")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  # One line each, as a compiler writes its errors, so editors find them.
  foreach(failure IN LISTS failures)
    message(NOTICE "${failure}")
  endforeach()
  message(FATAL_ERROR "${LAYER}: includes across the layers the wrong way")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
