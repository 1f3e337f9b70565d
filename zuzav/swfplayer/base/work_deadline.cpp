#include "base/work_deadline.h"

#include <climits>

namespace swfplayer {

namespace {
work_deadline_question s_question = nullptr;
work_cut_words_source s_words = nullptr;
}

void set_work_deadline(work_deadline_question question) { s_question = question; }

bool work_out_of_time() { return s_question != nullptr && s_question(1); }

bool work_out_of_time(int pieces) { return s_question != nullptr && s_question(pieces > 0 ? pieces : 1); }

void set_work_cut_words(work_cut_words_source source) { s_words = source; }

std::string work_cut_words() { return s_words ? s_words() : std::string("ran out of its caller's time or memory"); }

bool work_out_of_time_after(long long bytes) {
    if (s_question == nullptr) return false;
    // At least a piece: a step that did next to nothing is still one ask.
    const long long pieces = bytes > 0 ? bytes / k_work_bytes_per_piece + 1 : 1;
    return s_question(pieces > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(pieces));
}

}  // namespace swfplayer
