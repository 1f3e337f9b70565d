#ifndef ZUZAV_SWFPLAYER_SWFPLAYER_AS_CLASSES_AS_SHAREDOBJECT_H
#define ZUZAV_SWFPLAYER_SWFPLAYER_AS_CLASSES_AS_SHAREDOBJECT_H

// SharedObject: named objects kept in memory, never in storage. Movies
// come from downloaded packages, so the named objects belong to one
// player and its package (the player's working folder): a package never
// sees what another stored, a change of package starts empty, and both
// the names and the members of each object's "data" are bounded.

#include "swfplayer/swfplayer_object.h"

namespace swfplayer {

class as_sharedobject : public as_object {
public:
    // Named objects per player and package, and members per "data".
    enum { max_names = 64, max_data_members = 256 };

    explicit as_sharedobject(player* player);
    ~as_sharedobject() override {}
};

// The player's global SharedObject.
as_object* sharedobject_init(player* p);
// How many named objects the player's package holds (for tests).
int sharedobject_count(player* p);

}  // namespace swfplayer

#endif
