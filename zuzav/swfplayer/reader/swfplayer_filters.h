#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_FILTERS_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_FILTERS_H

// Filter lists of PlaceObject3 and button records: the player draws no
// filters, so a list is only stepped over to find the fields behind it.

namespace swfplayer {

class stream;

// Steps over one filter list. False (logged) when a filter id has no
// known length or the list runs past the enclosing tag: the fields after
// it cannot be found, and the caller stops reading the tag there.
bool read_filter_list(stream* in);

}  // namespace swfplayer

#endif
