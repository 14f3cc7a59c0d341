# zd_warnings(target): the warning set every target of ours compiles with.
function(zd_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# zd_subsystem(name [PUBLIC deps...] [PRIVATE deps...] [EXCLUDE subfolders...]): one static library
# from every .cpp in the calling folder, less the excluded subfolders (which build libraries of their
# own). Sources are globbed so that adding a file needs no edit here; headers sit beside their sources
# and are included from the repository root ("core/event.h").
function(zd_subsystem name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    zd_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
  endif()
endfunction()
