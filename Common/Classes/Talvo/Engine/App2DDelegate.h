#ifndef TALVO_ENGINE_APP2DDELEGATE_H
#define TALVO_ENGINE_APP2DDELEGATE_H

#include "PackageSession.h"
#include "platform/ios/CCApplication.h"

#include <string>
#include <vector>

// The plug-in's engine application: sets the engine up on every launch,
// pauses and resumes it, and starts packages by id.
class App2DDelegate : public talvo2d::CCApplication {
public:
    App2DDelegate();
    ~App2DDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Makes the package's scripts findable, reads its configuration and
    // hands the table to the scene controller. True when the
    // configuration could be read and the package was not stopped during
    // its start.
    bool runWallpaperWithID(const char* wallpaperId, const char* rootPath);

    // Ids become file and folder names: digits only.
    static bool isWallpaperID(const std::string& id);
    // The folder a package's scripts write into: outside the packages
    // root, one per package, so no script can change a package or the
    // shared scripts.
    static std::string packageDataFolder(const std::string& wallpaperId);
    // Fixes the roots for one package before any of its files is read:
    // it reads its configuration, what the configuration names (and the
    // folders holding it), the shared scripts, its own id's folder, the
    // bundle (less the settings file) and its data folder, and writes
    // only the data folder. Nothing else of the engine changes.
    static void usePackageFolders(const std::string& wallpaperId, const std::string& packagesRoot,
                                  const std::vector<std::string>& references);
    // Adds the shared scripts of the packages root to the search paths of
    // the package that starts (the stop before gave the host its own
    // lookups back, and emptied the caches).
    static void useSharedScripts(const std::string& packagesRoot);

    // True when the last runWallpaperWithID read the configuration but
    // the package went over a budget (or ended itself) while starting.
    bool lastStartWasStopped() const { return m_lastStartStopped; }
    // True when the last runWallpaperWithID found no configuration for
    // the id: the package is not installed, and whatever played before
    // plays on, with its folders as they were.
    bool lastStartWasMissing() const { return m_lastStartMissing; }
    // The id of the package that plays, or "" when none does.
    const std::string& playingId() const { return m_session.id(); }

    // Stops the running package: its session gives back everything it
    // changed and takes everything it opened (PackageSession). The scene
    // stays on screen, still, until the next package replaces it.
    void stopPackage();
    // The running package's session (the benches read its figures).
    const PackageSession& session() const { return m_session; }

private:
    PackageSession m_session;
    bool m_lastStartStopped = false;
    bool m_lastStartMissing = false;
};

#endif
