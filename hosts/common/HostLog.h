#ifndef HOSTS_COMMON_HOSTLOG_H
#define HOSTS_COMMON_HOSTLOG_H

#include <string>

namespace host {

// The host program's name, which starts each of its log lines
// ("springboard: ...").
void setHostName(const std::string& name);
const std::string& hostName();

// One line to the platform log, after the host's name.
void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host

#endif
