#ifndef HOSTS_COMMON_WALLPAPERBUNDLE_H
#define HOSTS_COMMON_WALLPAPERBUNDLE_H

#include "SpringBoard/SBFProceduralWallpaper.h"

#include <string>

namespace host {

// A wallpaper bundle loaded the way the home screen loads it: dlopen, the
// bundle's list of procedural wallpaper classes, and the message entry
// that the hook library calls. The library stays loaded to the end of the
// process, as it does in the home screen.
class WallpaperBundle {
public:
    typedef bool (*SendFunction)(SBFProceduralWallpaper*, const char*);

    // Loads the bundle and picks the class by identifier; logs and
    // returns false when either is missing.
    bool load(const std::string& path, const std::string& className);
    // The bundle loaded but has no class of the name given: a misspelt
    // --class, refused as every other bad option is.
    bool classMissing() const { return m_bClassMissing; }

    const SBFProceduralWallpaperClass* wallpaperClass() const { return m_pClass; }
    // Hands the wallpaper a message of the hook library's; nothing when
    // the bundle has no such entry.
    void send(SBFProceduralWallpaper* wallpaper, const char* message) const;

private:
    const SBFProceduralWallpaperClass* m_pClass = nullptr;
    SendFunction m_send = nullptr;
    bool m_bClassMissing = false;
};

}  // namespace host

#endif
