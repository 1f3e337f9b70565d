#ifndef TALVO_APP_TALVOAPPDELEGATE_H
#define TALVO_APP_TALVOAPPDELEGATE_H

#include "Foundation/NSValue.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIResponder.h"

#include <string>

class NSURL;
class SDKSlidingViewController;
class UIApplication;
class UIWindow;

namespace talvopapers {

class TalvoStoreContext;

extern const char* const NotiNameAppEnterBackground;  // "AppEnterBackground"
extern const char* const NotiNameAppEnterForeground;  // "AppEnterForeground"
// The application's URL scheme and the host that asks for a restart of
// the home screen after the first wallpaper was set.
extern const char* const AppURLScheme;   // "talvopapers"
extern const char* const AppURLRespring;  // "respring"

// The application delegate: the launch sequence (analytics, first run,
// network monitor, share client, the page structure in the window), the
// background and foreground notifications, the store's context and its
// save at termination, and the application's URLs.
class TalvoAppDelegate : public UIResponder, public UIAlertViewDelegate {
public:
    TalvoAppDelegate();
    ~TalvoAppDelegate() override;
    // The shared application's delegate (the one launched last).
    static TalvoAppDelegate* appDelegate();

    UIWindow* window() const { return m_pWindow; }
    SDKSlidingViewController* slidingViewController() const { return m_pSliding; }

    bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const NSDictionary& options);
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication* application, NSURL* url,
                                                       const std::string& sourceApplication);
    bool applicationHandleOpenURL(UIApplication* application, NSURL* url);
    void applicationWillResignActive(UIApplication* application) {}
    void applicationDidEnterBackground(UIApplication* application);
    void applicationWillEnterForeground(UIApplication* application);
    void applicationDidBecomeActive(UIApplication* application);
    void applicationWillTerminate(UIApplication* application);
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    // The store's stack, made on first use and kept for the process.
    std::string applicationDocumentsDirectory() const;
    // The store's schema version (the model the store is kept at).
    int managedObjectModel() const;
    // The store file the context works on.
    std::string persistentStoreCoordinator() const;
    TalvoStoreContext* managedObjectContext() const;
    // Saves when there are changes; false (logged) when the store cannot
    // be saved.
    bool saveContext();

    const char* className() const override { return "TalvoAppDelegate"; }

private:
    bool handleURL(NSURL* url);
    UIWindow* m_pWindow = nullptr;
    SDKSlidingViewController* m_pSliding = nullptr;
};

}  // namespace talvopapers

#endif
