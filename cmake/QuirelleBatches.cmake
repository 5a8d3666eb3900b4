# Test sources compile in batches, one translation unit a batch. Each batch
# is a file of the build tree that includes its sources by their path below
# the source tree ("tests/pdf/x_test.cpp"), so that its text, and with it the
# compiler cache's key, is the same in every clone: CI builds a fresh clone
# each time and gets the tests' objects from the cache. (CMake's own unity
# files include the sources by absolute paths, which differ from clone to
# clone.)
#   quirelle_test_batches(<dir> <size> <alone>)
# batches the C++ sources of every target made in <dir> and the folders below
# it, <size> sources a batch in the order the target lists them; the files
# of the list <alone> (paths below the source tree) and sources outside the
# source tree compile on their own.
function(quirelle_test_batches dir size alone)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(kept)
    set(batched)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inside)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$" OR NOT inside OR relative IN_LIST alone)
        list(APPEND kept ${source})
      else()
        list(APPEND batched ${relative})
      endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
      continue()
    endif()
    set(files)
    math(EXPR last "${count} - 1")
    foreach(start RANGE 0 ${last} ${size})
      list(SUBLIST batched ${start} ${size} batch)
      list(TRANSFORM batch REPLACE "(.+)" "#include \"\\1\"")
      list(JOIN batch "\n" text)
      # Written only when its text changes, so a new configure rebuilds nothing.
      math(EXPR n "${start} / ${size}")
      set(file ${binary_dir}/batches/${target}_${n}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n" @ONLY)
      list(APPEND files ${file})
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quirelle_test_batches(${subdir} ${size} "${alone}")
  endforeach()
endfunction()
