#include "test_support.h"

#include "support/CCNotificationCenter.h"

int RecordingEngine::executeNotificationEvent(talvo2d::CCNotificationCenter* center, const char* name) {
    // What a script host would do: look up the handler to call.
    notifications.emplace_back(center->getObserverHandlerByName(name), name);
    return 0;
}
