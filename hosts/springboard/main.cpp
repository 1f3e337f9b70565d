// The home-screen host. Placeholder until the platform stand-ins land.
#include "Foundation/NSLog.h"
int main() { NSLog("springboard: nothing to play yet"); return 0; }
