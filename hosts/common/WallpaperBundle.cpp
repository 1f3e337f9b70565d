/*
 * Opens a wallpaper bundle with dlopen, asks its exported function for the class list and keeps
 * the entry whose identifier matches. That entry belongs to the bundle's own list, so the library
 * must stay open while it is used.
 */
#include "WallpaperBundle.h"

#include "HostLog.h"

#include <dlfcn.h>

namespace host {

bool WallpaperBundle::load(const std::string& path, const std::string& className) {
    // A name without a slash would be looked for on the library path, not
    // where the person who named it sees it.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* bundle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bundle) {
        hostLog("cannot load the wallpaper bundle %s: %s", path.c_str(), dlerror());
        return false;
    }
    auto classesOf = reinterpret_cast<SBFProceduralWallpaperClassesFunction>(
        dlsym(bundle, SBF_PROCEDURAL_WALLPAPER_CLASSES_SYMBOL));
    int count = 0;
    const SBFProceduralWallpaperClass* classes = classesOf ? classesOf(&count) : nullptr;
    std::string names;
    for (int i = 0; classes && i < count; ++i) {
        // The loop goes on after a match to collect the names for the message below; of two equal
        // identifiers the last wins.
        if (className == classes[i].identifier()) m_pClass = &classes[i];
        names += std::string(names.empty() ? "" : ", ") + classes[i].identifier();
    }
    if (!m_pClass) {
        hostLog("--class: the bundle %s has no wallpaper class %s (it has %s)", path.c_str(), className.c_str(),
                names.empty() ? "none" : names.c_str());
        m_bClassMissing = true;
        return false;
    }
    // Optional: without the symbol this stays null, load still succeeds and send does nothing.
    m_send = reinterpret_cast<SendFunction>(dlsym(bundle, "TalvoWallpaperSend"));
    return true;
}

void WallpaperBundle::send(SBFProceduralWallpaper* wallpaper, const char* message) const {
    if (m_send) m_send(wallpaper, message);
}

}  // namespace host
