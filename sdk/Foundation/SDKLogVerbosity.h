#ifndef SDK_FOUNDATION_SDKLOGVERBOSITY_H
#define SDK_FOUNDATION_SDKLOGVERBOSITY_H

#include <string>

namespace sdk {

// Whether the log is to hold whole texts (configuration files, scripts)
// where it otherwise shows their first line: a host's --verbose. False at
// start; one switch for the whole process, the plug-in included.
void setVerboseLog(bool verbose);
bool verboseLog();

// The text as a log line shows it: whole when verboseLog() or when it is
// one short line; otherwise its first line, cut at 80 bytes, and its size.
std::string logExcerpt(const std::string& text);

}  // namespace sdk

#endif
