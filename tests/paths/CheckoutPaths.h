#pragma once
// Where the checkout and the build folder lie, found at run time.
//
// Test and bench programs name their data by paths relative to the
// checkout or to the build folder; the absolute folders are compiled into
// one small generated unit (CheckoutPathsHere.cpp.in) and nowhere else, so
// that a clone at another path compiles every other unit of these programs
// the same and the compiler cache can reuse them. talvo_path_definitions
// (cmake/TalvoHelpers.cmake) turns a path-valued definition such as
// TALVO_PACKAGES_DIR into a call of inSource or inBuild below; the
// resulting names are plain C strings that live until the program ends,
// so call sites keep passing them wherever a `const char*` is wanted.
#include <string>

namespace talvotest {

// The checkout's top folder and the build folder (build/test,
// build/release), absolute, without a trailing slash.
const char* sourceDir();
const char* buildDir();

// `relative` below the checkout or the build folder ("" names the folder
// itself).
const char* inSource(const char* relative);
const char* inBuild(const char* relative);

// `base` followed by `rest` (which starts with its own slash): what the
// string-literal concatenation `DIR "/data"` spelt when DIR was a literal.
const char* joined(const char* base, const char* rest);
const char* joined(const std::string& base, const char* rest);

}  // namespace talvotest
