#ifndef SDK_FOUNDATION_PROPERTYLISTWRITER_H
#define SDK_FOUNDATION_PROPERTYLISTWRITER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sdk {

// The one writer of XML property lists. Whoever holds the values (the
// value tree, the Foundation values, the engine's objects) walks them and
// hands each piece to the writer, which owns the whole layout: the
// document's head, a tab per level, "&", "<" and ">" escaped, the forms
// of numbers, dates and data.
//
// With a byte limit the walk runs twice: the first pass only adds up the
// bytes and stops as soon as they pass the limit; the second writes them
// into a buffer of exactly that size. So a refusal costs a walk of what
// fits and no more, however often the values refer to one big string or
// container, and nothing larger than what may be written is ever held.
// Both passes stop too at the node limit (nodes are what the walker
// counts with node()) and at the deadline of the call that asked
// (callDeadlinePassed, polled between pieces).
class PropertyListWriter {
public:
    enum class Stop { None, Bytes, Nodes, Deadline, NoForm };

    enum class Layout {
        // The platform's property-list files: an empty container closed
        // at once ("<dict/>"), data in lines of at most 76 columns (a tab
        // counted as 8, eight tabs at most), reals of no size as "0.0"
        // and the infinities by name.
        Files,
        // The defaults files and the messages: an empty container as an
        // open and a close tag, data on one line.
        Open,
    };

    explicit PropertyListWriter(Layout layout, uint64_t byteLimit = UINT64_MAX, uint64_t nodeLimit = UINT64_MAX)
        : m_layout(layout), m_limit(byteLimit), m_maxNodes(nodeLimit) {}

    using Walk = std::function<void(PropertyListWriter&)>;
    // The document whose root value walk writes (a value at depth 0).
    // False when the writer stopped (stop() says why); out is then empty.
    bool write(const Walk& walk, std::string& out);
    Stop stop() const { return m_stop; }
    bool stopped() const { return m_stop != Stop::None; }

    // A value at depth (the root is 0). Text ends where the caller says:
    // a walker whose texts end at a NUL cuts them there (textLength).
    void string(int depth, const char* text, size_t length);
    void integer(int depth, int64_t value);
    void real(int depth, double value);
    void boolean(int depth, bool value);
    // A date, in whole seconds since 1970.
    void date(int depth, int64_t seconds);
    void data(int depth, const uint8_t* bytes, size_t length);
    // A container; empty says whether anything will be written in it.
    void openDictionary(int depth, bool empty);
    void closeDictionary(int depth, bool empty);
    void openArray(int depth, bool empty);
    void closeArray(int depth, bool empty);
    // The key of an entry of the dictionary at depth.
    void key(int depth, const char* text, size_t length);

    // Counts one node against the node limit; false once it is reached.
    bool node();
    // Work the walker did beyond what it writes (looking ahead), so that
    // the deadline is polled during it too.
    void worked(uint64_t units);
    // The value has no property-list form: the writer stops.
    void refuse() { halt(Stop::NoForm); }

    // The length of text up to its first NUL (the platform's writer takes
    // C strings).
    static size_t textLength(const std::string& text);

private:
    bool pass(const Walk& walk);
    void halt(Stop why) {
        if (m_stop == Stop::None) m_stop = why;
    }
    bool take(uint64_t bytes);
    void put(const char* text, size_t length);
    void put(const char* text);
    void indent(int depth);
    void escaped(const char* text, size_t length);
    void simple(int depth, const char* open, const char* text, const char* close);
    void container(int depth, bool empty, const char* name, bool opening);

    const Layout m_layout;
    const uint64_t m_limit;
    const uint64_t m_maxNodes;
    uint64_t m_bytes = 0;
    uint64_t m_nodes = 0;
    uint64_t m_work = 0;
    Stop m_stop = Stop::None;
    std::string* m_out = nullptr;
};

}  // namespace sdk

#endif
