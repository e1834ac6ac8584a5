# Holds the compiler's includes to its layers: a file of a folder includes headers only of its own
# folder and of the folders that folder depends on (the table libvoxc/CMakeLists.txt writes, one
# "folder: dependency dependency" line per layer), and every source folder is a layer.
#
#   cmake -DROOT=libvoxc -DTABLE=build/.../layers.txt -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# Folders for tests and tools may include any layer.
set(free_folders tests tools)

file(STRINGS ${TABLE} rows)
set(layers "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^:]+):(.*)$" matched "${row}")
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" deps)
  string(REPLACE " " ";" deps "${deps}")
  list(APPEND layers ${folder})
  set(allowed_${folder} ${folder} ${deps})
endforeach()

set(problems "")

# A folder with sources that is not a layer would escape the check.
file(GLOB_RECURSE all_sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
foreach(file IN LISTS all_sources)
  get_filename_component(folder ${file} DIRECTORY)
  string(REGEX MATCH "^[^/]+" top "${folder}")
  if(NOT folder IN_LIST layers AND NOT top IN_LIST free_folders)
    list(APPEND problems "${file}: its folder ${folder} is not a declared layer")
  endif()
endforeach()

set(checked 0)
foreach(folder IN LISTS layers)
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.re
       ${ROOT}/${folder}/*.inc)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" matched "${line}")
      set(header ${CMAKE_MATCH_1})
      get_filename_component(header_folder ${header} DIRECTORY)
      # A header of the same folder named without it, or one from outside the compiler.
      if(header_folder STREQUAL "" OR NOT EXISTS ${ROOT}/${header})
        continue()
      endif()
      if(NOT header_folder IN_LIST allowed_${folder})
        list(APPEND problems "${file} includes ${header}, but ${folder} does not depend on ${header_folder}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "includes against the layers of the compiler:\n  ${text}")
endif()
list(LENGTH layers layer_count)
message(STATUS "${checked} files of ${layer_count} layers include only what their layers allow")
