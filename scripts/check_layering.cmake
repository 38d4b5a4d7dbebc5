# Fails when a source file includes a folder above its own.
#
# Static libraries let an upward call link as long as the final program names
# every library, so the build alone cannot keep the layers apart; this check
# reads every `#include "folder/..."` under src/ instead.
#
# The folders, lowest first. A folder may include itself and any folder
# before it. sim is a separate peer of the program: it may include only
# platform. app (and main.cpp beside it) names the handlers of every layer and
# may include all of them; nothing below includes app.
#
# Run: cmake -DSOURCE_DIR=<repository> -P scripts/check_layering.cmake
set(layers platform context shell serial target image program screen terminal dosutil)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

function(allowed_includes folder out)
  if(folder STREQUAL "sim")
    set(${out} platform sim PARENT_SCOPE)
  elseif(folder STREQUAL "app" OR folder STREQUAL "")
    set(${out} ${layers} sim app PARENT_SCOPE)
  else()
    list(FIND layers "${folder}" rank)
    if(rank EQUAL -1)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(SUBLIST layers 0 ${rank} below)
    set(${out} ${below} ${folder} PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults 0)
foreach(file ${files})
  get_filename_component(dir "${file}" DIRECTORY)
  string(REGEX REPLACE "/.*" "" folder "${dir}")
  allowed_includes("${folder}" allowed)
  if(NOT folder STREQUAL "" AND NOT allowed)
    message(SEND_ERROR "${file}: folder '${folder}' has no place in the layer order")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"]*)\"" quoted "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(NOT target MATCHES "/")
      continue()  # a header beside the file
    endif()
    string(REGEX REPLACE "/.*" "" included "${target}")
    list(FIND allowed "${included}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "src/${file}: includes \"${target}\", above its layer '${folder}'")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the layer order")
endif()
list(LENGTH files count)
message(STATUS "Layer order holds in ${count} files")
