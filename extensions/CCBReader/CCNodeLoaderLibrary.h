#ifndef EXTENSIONS_CCBREADER_CCNODELOADERLIBRARY_H
#define EXTENSIONS_CCBREADER_CCNODELOADERLIBRARY_H

#include "CCBReader/CCNodeLoader.h"

#include <map>
#include <string>

namespace talvo2d {
namespace extension {

// Class names of scene files → the loaders that build their nodes. The
// first loader registered under a name stays.
class CCNodeLoaderLibrary : public CCObject
{
public:
    CCNodeLoaderLibrary() = default;
    virtual ~CCNodeLoaderLibrary();

    static CCNodeLoaderLibrary* library();
    static CCNodeLoaderLibrary* newDefaultCCNodeLoaderLibrary();
    static CCNodeLoaderLibrary* sharedCCNodeLoaderLibrary();
    static void purgeSharedCCNodeLoaderLibrary();

    void registerDefaultCCNodeLoaders();
    void registerCCNodeLoader(const char* pClassName, CCNodeLoader* pCCNodeLoader);
    void unregisterCCNodeLoader(const char* pClassName);
    CCNodeLoader* getCCNodeLoader(const char* pClassName);
    void purge(bool pDelete);

private:
    std::map<std::string, CCNodeLoader*> mCCNodeLoaders;
};

}  // namespace extension
}  // namespace talvo2d

#endif
