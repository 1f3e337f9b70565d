#ifndef ZUZAV_BASE_WORK_DEADLINE_H
#define ZUZAV_BASE_WORK_DEADLINE_H

// Whether the player's long work has run out of the time its caller has.
// Reading a movie and tesselating its shapes take time in proportion to
// what the movie holds, and a few hundred kilobytes of compressed movie
// can hold millions of tags, or one shape of millions of edges: seconds
// of work inside one call of the host's (a script's load of the movie, a
// frame's drawing). Such work asks between its pieces, and once the
// answer is yes it stops: the movie read so far is refused, the shape not
// finished is not drawn, and the caller is over its own budget already.
//
// The base library stands on nothing of the engine, so the host says
// where the answer comes from (its frame's budget and the deadline of the
// script call that started the work) at start:
//   swfplayer::set_work_deadline(&host_question);
// Without one the answer is always no.

namespace swfplayer {

typedef bool (*work_deadline_question)();
void set_work_deadline(work_deadline_question question);
// Asks the question set (no when none is).
bool work_out_of_time();

// Asks for a loop whose pieces cost a few nanoseconds each: once every
// pieces_per_ask pieces. Once out of time it stays so.
class work_meter {
public:
    explicit work_meter(unsigned pieces_per_ask) : m_per_ask(pieces_per_ask), m_count(0), m_out(false) {}
    // One more piece is about to be done: true once out of time.
    bool out_of_time() {
        if (m_out) return true;
        if (++m_count < m_per_ask) return false;
        m_count = 0;
        m_out = work_out_of_time();
        return m_out;
    }
    bool was_out_of_time() const { return m_out; }

private:
    unsigned m_per_ask;
    unsigned m_count;
    bool m_out;
};

}  // namespace swfplayer

#endif
