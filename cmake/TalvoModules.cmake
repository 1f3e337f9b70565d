# Modules: one CMake target per folder of cmake/modules.txt, exposing only
# its own include root and linking only the modules its row allows.
#
#   talvo_add_module(TARGET name
#                    [SHARED]                 default: a static library
#                    [SOURCES file...]        default: every .cpp/.c below
#                                             the module's folder
#                    [DEPENDS module-target...]  other modules, checked
#                                             against the table
#                    [LIBS library...])       Debian libraries and system
#
# The folder and the include root come from the table's rows for the
# target; a DEPENDS entry that the rows do not allow stops the configure
# step, so the build and the include-edge test read one table. Modules
# are linked PUBLIC: their headers include their dependencies' headers.
#
# A later module (extensions/, TalvoAudio/, the SWF player's reader,
# script machines, built-ins, renderer and node, the application, the
# hook libraries) adds its row to cmake/modules.txt and calls
# talvo_add_module from its own CMakeLists.txt, e.g.
#   talvo_add_module(TARGET zuzav_reader DEPENDS talvo_sdk LIBS ZLIB::ZLIB)

set(TALVO_MODULE_TABLE ${CMAKE_CURRENT_LIST_DIR}/modules.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TALVO_MODULE_TABLE})

# Reads the table into global properties once:
#   TALVO_MODULE_ROWS                  every row's folder
#   TALVO_MODULE_TARGET_<folder>       its target ("-" for none)
#   TALVO_MODULE_ROOT_<folder>         its include root
#   TALVO_MODULE_ALLOWS_<folder>       the folders it may include
function(_talvo_read_module_table)
  get_property(done GLOBAL PROPERTY TALVO_MODULE_TABLE_READ)
  if(done)
    return()
  endif()
  file(STRINGS ${TALVO_MODULE_TABLE} lines)
  set(rows)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields n)
    if(n LESS 4)
      message(FATAL_ERROR "modules.txt: a row needs folder, target, root and what it may include: ${line}")
    endif()
    list(GET fields 0 folder)
    # A module is a folder: a file's folder tells its module, so a row
    # never names a single file.
    string(REGEX REPLACE "/\\*$" "" dir "${folder}")
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
      message(FATAL_ERROR "modules.txt: a row names a folder of the tree; ${folder} is not one")
    endif()
    list(GET fields 1 target)
    list(GET fields 2 root)
    list(SUBLIST fields 3 -1 allows)
    list(APPEND rows ${folder})
    set_property(GLOBAL PROPERTY TALVO_MODULE_TARGET_${folder} ${target})
    set_property(GLOBAL PROPERTY TALVO_MODULE_ROOT_${folder} ${root})
    set_property(GLOBAL PROPERTY TALVO_MODULE_ALLOWS_${folder} "${allows}")
  endforeach()
  set_property(GLOBAL PROPERTY TALVO_MODULE_ROWS "${rows}")
  set_property(GLOBAL PROPERTY TALVO_MODULE_TABLE_READ TRUE)
endfunction()

function(talvo_add_module)
  cmake_parse_arguments(M "SHARED" "TARGET" "SOURCES;DEPENDS;LIBS" ${ARGN})
  _talvo_read_module_table()
  get_property(rows GLOBAL PROPERTY TALVO_MODULE_ROWS)

  # The target's own rows (talvo2d has two: the engine and its platform
  # layer), the folders they may include, and the targets of those.
  set(folders)
  set(root)
  set(allowed_targets)
  foreach(row IN LISTS rows)
    get_property(target GLOBAL PROPERTY TALVO_MODULE_TARGET_${row})
    if(NOT target STREQUAL M_TARGET)
      continue()
    endif()
    list(APPEND folders ${row})
    get_property(row_root GLOBAL PROPERTY TALVO_MODULE_ROOT_${row})
    if(NOT row_root STREQUAL "-")
      set(root ${row_root})
    endif()
    get_property(allows GLOBAL PROPERTY TALVO_MODULE_ALLOWS_${row})
    foreach(allowed IN LISTS allows)
      if(allowed STREQUAL "-")
        continue()
      endif()
      get_property(allowed_target GLOBAL PROPERTY TALVO_MODULE_TARGET_${allowed})
      if(NOT allowed_target)
        # A folder without a row of its own ("sdk") stands for every
        # module below it.
        foreach(below IN LISTS rows)
          string(FIND "${below}" "${allowed}/" at)
          if(at EQUAL 0)
            get_property(below_target GLOBAL PROPERTY TALVO_MODULE_TARGET_${below})
            list(APPEND allowed_target ${below_target})
          endif()
        endforeach()
      endif()
      list(REMOVE_ITEM allowed_target - ${M_TARGET})
      list(APPEND allowed_targets ${allowed_target})
    endforeach()
  endforeach()
  if(NOT folders)
    message(FATAL_ERROR "talvo_add_module(${M_TARGET}): no row of cmake/modules.txt names this target")
  endif()
  foreach(dep IN LISTS M_DEPENDS)
    if(NOT dep IN_LIST allowed_targets)
      message(FATAL_ERROR "talvo_add_module(${M_TARGET}): cmake/modules.txt does not let it depend on ${dep}")
    endif()
  endforeach()

  if(NOT M_SOURCES)
    set(globs)
    foreach(folder IN LISTS folders)
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    endforeach()
    file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS ${globs})
    list(REMOVE_DUPLICATES M_SOURCES)
  endif()
  # Eight files to a compile unit: a cold build on two cores spent most of
  # a library file's time parsing the headers it shares with its
  # neighbours.
  talvo_unity_sources(M_UNITS NAME ${M_TARGET} BATCH 8 SOURCES ${M_SOURCES})
  if(M_SHARED)
    add_library(${M_TARGET} SHARED ${M_UNITS})
  else()
    add_library(${M_TARGET} STATIC ${M_UNITS})
  endif()
  if(root)
    target_include_directories(${M_TARGET} PUBLIC ${CMAKE_SOURCE_DIR}/${root})
  endif()
  target_link_libraries(${M_TARGET} PUBLIC ${M_DEPENDS} ${M_LIBS})
endfunction()
