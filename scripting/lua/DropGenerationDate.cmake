# The package generator writes the time it ran into its output's header
# comment, so each generation (every new checkout, every change of a
# .pkg file) made a file the compiler cache had never seen, and the
# three-megabyte binding file was compiled again. Without the time the
# output depends on the .pkg files only, and a checkout anywhere finds
# it compiled by another. Run with cmake -P; input: FILE (rewritten).
# The generator reports a parse error but still exits with 0, leaving no
# output: a missing FILE fails the step here, saying so.
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "the Lua package generator wrote no ${FILE}: see its error above")
endif()
file(READ "${FILE}" text)
string(REGEX REPLACE "(\\*\\* Generated automatically by [^\n]*) on [^\n]*\n" "\\1\n" fixed "${text}")
if(NOT fixed STREQUAL text)
  file(WRITE "${FILE}" "${fixed}")
endif()
