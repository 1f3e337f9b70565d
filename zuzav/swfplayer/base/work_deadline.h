#ifndef ZUZAV_BASE_WORK_DEADLINE_H
#define ZUZAV_BASE_WORK_DEADLINE_H

// Whether the player's long work has run out of what its caller has.
// Reading a movie and tesselating its shapes take time and memory in
// proportion to what the movie holds, and a few hundred kilobytes of
// compressed movie can hold millions of tags, one shape of millions of
// edges, or bitmaps that decode to gigabytes: all inside one call of the
// host's (a script's load of the movie, a frame's drawing). Such work asks
// between its pieces, and once the answer is yes it stops: the movie read
// so far is refused, the shape not finished is not drawn, and the caller
// is over its own budget already (its time, or its memory).
//
// A long single step (a bitmap's inflation, a tag of megabytes) is charged
// by the work it does, a piece per kilobyte inflated or read, so that it
// asks as often as the same work done in many small pieces would.
//
// The base library stands on nothing of the engine, so the host says
// where the answer comes from (its frame's budget, the deadline of the
// script call that started the work and the package's memory limit) at
// start:
//   swfplayer::set_work_deadline(&host_question);
// Without one the answer is always no.

namespace swfplayer {

// The host's question, given the pieces of work done since the last ask.
typedef bool (*work_deadline_question)(int pieces);
void set_work_deadline(work_deadline_question question);
// Asks the question set for one piece (no when none is).
bool work_out_of_time();
// Asks it after bytes of work (inflated, read) done in one step.
bool work_out_of_time_after(long long bytes);
// The bytes of one piece of work.
const int k_work_bytes_per_piece = 1024;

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
