# talvo_unity_sources(OUT NAME name BATCH n SOURCES file...)
# Compiles files n to a unit (0: all in one): OUT is set to the generated
# units plus the files that stay units of their own. Most of a file's
# compile time goes to parsing the headers it shares with its neighbours,
# which a unit parses once.
#
# The units include their files by paths relative to the unit, so that a
# clone of the checkout at another path compiles the very same text and
# the compiler cache (CCACHE_BASEDIR = the checkout) reuses every object;
# CMake's own unity sources name the files absolutely. The compiler's
# dependency list still follows each included file.
#
# A file stays on its own when it is generated (the build must make it
# before the unit that would include it), not C++, or has options,
# definitions or include folders of its own, or SKIP_UNITY_BUILD_INCLUSION.
# Files of one unit share one scope: a file's own helpers carry names
# that the other files of its target do not use.
#
# With the option TALVO_UNITY off, OUT is every file as it is: each
# compiles on its own, whatever the batch.
function(talvo_unity_sources out)
  cmake_parse_arguments(U "" "NAME;BATCH" "SOURCES" ${ARGN})
  if(NOT TALVO_UNITY)
    set(result)
    foreach(source IN LISTS U_SOURCES)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND result ${path})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result)
  set(batch)
  set(index 0)
  set(count 0)
  foreach(source IN LISTS U_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(alone FALSE)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      set(alone TRUE)
    else()
      foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${path} ${property})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND result ${path})
      continue()
    endif()
    list(APPEND batch ${path})
    math(EXPR count "${count} + 1")
    if(U_BATCH GREATER 0 AND count EQUAL U_BATCH)
      _talvo_unity_write(unit ${U_NAME} ${index} "${batch}")
      list(APPEND result ${unit})
      math(EXPR index "${index} + 1")
      set(batch)
      set(count 0)
    endif()
  endforeach()
  if(batch)
    _talvo_unity_write(unit ${U_NAME} ${index} "${batch}")
    list(APPEND result ${unit})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_talvo_unity_write out name index files)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_unit_${index}.cpp)
  set(text "/* One compile unit of ${name} (cmake/TalvoUnity.cmake). */\n")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_BINARY_DIR} ${file})
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  # Written only when its text changes, so that a configure run does not
  # make every unit compile again.
  file(GENERATE OUTPUT ${unit} CONTENT "${text}")
  set(${out} ${unit} PARENT_SCOPE)
endfunction()
