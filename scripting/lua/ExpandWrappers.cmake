# Expands the wrapper tables (talvo2d_support/wrappers/tables) at build
# time into real files:
#   MODE=pkg  the wrapper classes as the package generator reads them;
#   MODE=cpp  the definitions of the wrapper classes' forwarding
#             overrides, one per line (so grep finds Lua__CCSprite::setOpacity).
# Run with cmake -P; inputs: CXX, SUPPORT (the talvo2d_support folder),
# TABLES and HEADERS ("|"-separated files), OUT.
string(REPLACE "|" ";" tables "${TABLES}")
string(REPLACE "|" ";" headers "${HEADERS}")
if(MODE STREQUAL "pkg")
  set(generator TALVO_PKG_CLASS)
else()
  set(generator TALVO_DEFINE_CLASS)
endif()
set(input "")
set(calls "")
foreach(table IN LISTS tables)
  get_filename_component(name "${table}" NAME_WE)
  string(REGEX REPLACE "^LuaWrapperTable" "" family "${name}")
  string(APPEND input "#include \"wrappers/tables/${name}.h\"\n")
  string(APPEND calls "TALVO_WRAPPER_CLASSES_${family}(${generator})\n")
endforeach()
file(WRITE "${OUT}.in" "${input}${calls}")
execute_process(
  COMMAND "${CXX}" -E -P -undef -x c++ -I "${SUPPORT}" -o "${OUT}.expanded" "${OUT}.in"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "expanding the wrapper tables failed")
endif()
file(READ "${OUT}.expanded" body)
if(MODE STREQUAL "pkg")
  # The generator reads a class best in the usual layout: one member a
  # line.
  string(REPLACE "}; class " "};\nclass " body "${body}")
  string(REPLACE " { " "\n{\n    " body "${body}")
  string(REPLACE "; " ";\n    " body "${body}")
  string(REPLACE "\n    };" "\n};" body "${body}")
  set(text "// Written by the build from the wrapper tables, not to be edited.\n${body}")
else()
  # One definition per line.
  string(REPLACE "); } " "); }\n" body "${body}")
  set(text "// Written by the build from the wrapper tables, not to be edited.\n")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    string(APPEND text "#include \"wrappers/${name}\"\n")
  endforeach()
  string(APPEND text "\nNS_CC_BEGIN\n\n${body}\nNS_CC_END\n")
endif()
file(REMOVE "${OUT}.in" "${OUT}.expanded")
file(WRITE "${OUT}" "${text}")
