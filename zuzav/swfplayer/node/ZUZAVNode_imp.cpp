#include "node/ZUZAVNode_imp.h"

#include <string>

#include "node/ZEZavoDAV.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "runtime/swfplayer_button.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"

using namespace talvo2d;

ZUZAVNode_imp::~ZUZAVNode_imp()
{
    m_root = nullptr;
    m_player = nullptr;
}

bool ZUZAVNode_imp::initWithSWFFile(const char* file)
{
    if (file == nullptr || file[0] == '\0') return false;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    if (path.empty()) return false;
    // The host callbacks (file opener first of all) must be in place
    // before anything loads.
    ZEZavoDAV::sharedInstance();
    swfplayer::register_runtime_loaders();
    m_player = TU_GC_NEW(swfplayer::player, ());
    m_player->set_separate_thread(false);
    m_account = PackageMemory::active();
    std::string why;
    swfplayer::gc_ptr<swfplayer::movie_definition> def = swfplayer::create_movie(m_player.get(), path.c_str(), &why);
    if (def.get() != nullptr && def->is(swfplayer::AS_MOVIE_DEF)) {
        m_root = swfplayer::create_instance(static_cast<swfplayer::movie_def_impl*>(def.get()));
    }
    if (m_root.get() == nullptr) {
        // Said with the package and the line that asked, and the cause
        // beside the script's error on the nil it then has.
        const std::string said = "ZUZAVNode:create: the movie " + std::string(file) + " is refused: " +
                                 (why.empty() ? std::string("it is not a movie this player reads") : why) +
                                 "; ZUZAVNode:create answers nil";
        CCLog("%s%s", authorPlace().c_str(), said.c_str());
        noteAuthorMishap(said, file);
        return false;
    }
    // The movie's heap is the package's memory, counted at the allocator
    // whichever code advances it later; a growth the package's account has
    // no room for the movie refuses (a script error of the movie's).
    const int account = m_account;
    if (account != 0) {
        // Told the heap's whole size at each change: a rise is refused when
        // the account has no room for it.
        m_player->set_heap_account([account, counted = 0LL](long long bytes) mutable {
            if (bytes > counted && !PackageMemory::hasRoomFor(account, size_t(bytes - counted))) return false;
            counted = bytes > 0 ? bytes : 0;
            return true;
        });
    }
    return true;
}

ZUZAVNode_touchContainer::ZUZAVNode_touchContainer(const CCPoint& point, int state)
    : m_obPoint(point), m_nState(state)
{
    autorelease();
}
