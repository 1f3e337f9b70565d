#ifndef TALVO2D_PLATFORM_IOS_CCAPPLICATION_H
#define TALVO2D_PLATFORM_IOS_CCAPPLICATION_H

#include "platform/CCApplicationProtocol.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

// The engine's application singleton; the host's delegate derives from it
// and run() starts the display link once the delegate has set up the
// engine.
class CCApplication : public CCApplicationProtocol
{
public:
    CCApplication();
    virtual ~CCApplication();

    int run();
    static CCApplication* sharedApplication();
    // Whether an application exists (the shared accessor stops the
    // process when none does).
    static bool hasSharedApplication() { return sm_pSharedApplication != nullptr; }

    virtual void setAnimationInterval(double interval);
    virtual ccLanguageType getCurrentLanguage();
    virtual TargetPlatform getTargetPlatform();

    // The language for a preferred-language identifier such as "pt-BR".
    static ccLanguageType languageForIdentifier(const char* identifier);

protected:
    static CCApplication* sm_pSharedApplication;
};

NS_CC_END

#endif
