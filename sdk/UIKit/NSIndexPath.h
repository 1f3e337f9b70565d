#ifndef SDK_UIKIT_NSINDEXPATH_H
#define SDK_UIKIT_NSINDEXPATH_H

// A row or item in a section of a table or collection view (a value
// here; the platform shares them by reference).
struct NSIndexPath {
    int section = 0;
    int item = 0;
    static NSIndexPath indexPathForItemInSection(int item, int section) { return NSIndexPath{section, item}; }
    static NSIndexPath indexPathForRowInSection(int row, int section) { return NSIndexPath{section, row}; }
    int row() const { return item; }
    bool operator==(const NSIndexPath& o) const { return section == o.section && item == o.item; }
    bool operator!=(const NSIndexPath& o) const { return !(*this == o); }
    bool operator<(const NSIndexPath& o) const { return section != o.section ? section < o.section : item < o.item; }
};

#endif
