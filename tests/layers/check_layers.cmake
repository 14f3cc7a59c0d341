# Fails when a source includes a header of a higher layer. Run by ctest as
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
# Layers, lowest first; a folder may include headers of its own layer and of those below it. tools/,
# bench/, fuzz/ and the test programs may include anything; the shared test helpers follow the layers:
# tests/support/*.* stand on the platform, tests/support/<layer>/ on that layer.
set(layers platform core media services world gameplay shell online menus app)

function(layer_rank name out)
  list(FIND layers "${name}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(violations "")
set(checked 0)

# check_folder(folder layer): every source under folder may include layers up to `layer`.
function(check_folder folder layer)
  layer_rank(${layer} own)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.c
       ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    # A subfolder of the support helpers named after a layer is checked as that layer.
    if(folder STREQUAL "tests/support")
      file(RELATIVE_PATH inner ${SOURCE_DIR}/tests/support ${source})
      if(inner MATCHES "/")
        continue()
      endif()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z_]+)/.*$" "\\1" target "${line}")
      layer_rank(${target} rank)
      if(rank GREATER own)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
        list(APPEND violations "${rel} (${layer}) includes ${target}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
  set(checked ${checked} PARENT_SCOPE)
endfunction()

foreach(layer ${layers})
  if(IS_DIRECTORY ${SOURCE_DIR}/${layer})
    check_folder(${layer} ${layer})
  endif()
  if(IS_DIRECTORY ${SOURCE_DIR}/tests/support/${layer})
    check_folder(tests/support/${layer} ${layer})
  endif()
endforeach()
check_folder(tests/support platform)

if(checked EQUAL 0)
  message(FATAL_ERROR "no source found under ${SOURCE_DIR}")
endif()
list(LENGTH violations failures)
if(failures GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${failures} include(s) of a higher layer:\n  ${text}")
endif()
message(STATUS "${checked} sources include only their own layer and those below")
