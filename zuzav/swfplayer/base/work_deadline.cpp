#include "base/work_deadline.h"

#include <climits>

namespace swfplayer {

namespace {
work_deadline_question s_question = nullptr;
}

void set_work_deadline(work_deadline_question question) { s_question = question; }

bool work_out_of_time() { return s_question != nullptr && s_question(1); }

bool work_out_of_time_after(long long bytes) {
    if (s_question == nullptr) return false;
    // At least a piece: a step that did next to nothing is still one ask.
    const long long pieces = bytes > 0 ? bytes / k_work_bytes_per_piece + 1 : 1;
    return s_question(pieces > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(pieces));
}

}  // namespace swfplayer
