# Sources compile in batches, one translation unit a batch: the headers
# (the standard library, gtest, our own) are parsed and their templates
# emitted once a batch instead of once a file. Each batch is a file of the
# build tree that includes its sources by their path below the source tree
# ("tests/pdf/x_test.cpp"), so that its text, and with it the compiler
# cache's key, is the same in every clone: CI builds a fresh clone each time
# and gets the objects from the cache. (CMake's own unity files include the
# sources by absolute paths, which differ from clone to clone.)
#   quirelle_batches(<dir> <size> <alone>)
# batches the C++ sources of every target made in <dir> and the folders below
# it, up to <size> sources of one folder a batch; the files of the list
# <alone> (paths below the source tree), sources outside the source tree and
# sources with options of their own compile on their own. Two files of a
# batch that define the same name in their anonymous namespaces (or as
# static functions) stop the build with "redefinition of" or "is ambiguous"
# in batches/<target>_<folder>_N.cpp: one of them joins <alone>.
function(quirelle_batches dir size alone)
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
      set(own)
      if(NOT source MATCHES "\\$<")
        foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
          get_source_file_property(value ${path} DIRECTORY ${source_dir} ${property})
          if(value)
            set(own TRUE)
          endif()
        endforeach()
      endif()
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$" OR NOT inside OR own OR relative IN_LIST alone)
        list(APPEND kept ${source})
      else()
        list(APPEND batched ${relative})
      endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
      continue()
    endif()
    # Batches do not cross folders, and are named by theirs: a file added to
    # one folder moves the other folders' batches neither in content nor in
    # name, so the compiler cache still holds them.
    set(folders)
    foreach(source IN LISTS batched)
      cmake_path(GET source PARENT_PATH parent)
      list(APPEND folders ${parent})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(files)
    foreach(folder IN LISTS folders)
      set(group)
      foreach(source IN LISTS batched)
        cmake_path(GET source PARENT_PATH parent)
        if(parent STREQUAL folder)
          list(APPEND group ${source})
        endif()
      endforeach()
      list(LENGTH group count)
      math(EXPR last "${count} - 1")
      string(MAKE_C_IDENTIFIER "${folder}" slug)
      foreach(start RANGE 0 ${last} ${size})
        list(SUBLIST group ${start} ${size} batch)
        list(TRANSFORM batch REPLACE "(.+)" "#include \"\\1\"")
        list(JOIN batch "\n" text)
        # Written only when its text changes, so a new configure rebuilds nothing.
        math(EXPR k "${start} / ${size}")
        set(file ${binary_dir}/batches/${target}_${slug}_${k}.cpp)
        # Two folders whose names make the same identifier would share a file.
        if(file IN_LIST files)
          message(FATAL_ERROR "${file} would hold two batches")
        endif()
        file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n" @ONLY)
        list(APPEND files ${file})
      endforeach()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quirelle_batches(${subdir} ${size} "${alone}")
  endforeach()
endfunction()
