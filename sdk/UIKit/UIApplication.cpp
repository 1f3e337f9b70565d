#include "UIKit/UIApplication.h"

UIApplication* UIApplication::sharedApplication() {
    static UIApplication* app = new UIApplication();
    return app;
}
