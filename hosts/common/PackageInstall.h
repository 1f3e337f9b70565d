#ifndef HOSTS_COMMON_PACKAGEINSTALL_H
#define HOSTS_COMMON_PACKAGEINSTALL_H

#include <string>

namespace host {

// The catalogue application unpacks packages into the packages root; on a
// machine where it never ran, a run puts the packages of a folder (the
// project's packages/, or --packages) there so that they can play. Each
// package the folder holds (a configuration "software/wallpaper/…") is
// laid as the folder holds it: a file that differs from its copy on the
// device replaces it, whatever either's time (cp -p, tar and unzip keep
// an older time on an edit); a file of the package's own places, of what
// it keeps apart or of its record that the folder no longer holds goes
// from the device; its record lists exactly its files of the folder. The
// folder's other files (the shared scripts) are copied the same way and
// none is removed; packages the folder does not hold, and every
// package's data folder, are left as they are.
// False, with the line that says so, when the packages could not be laid
// out: the device root is full or broken, and the wallpaper would play
// black.
bool installPackages(const std::string& from);

}  // namespace host

#endif
