#include "base/work_deadline.h"

namespace swfplayer {

namespace {
work_deadline_question s_question = nullptr;
}

void set_work_deadline(work_deadline_question question) { s_question = question; }

bool work_out_of_time() { return s_question != nullptr && s_question(); }

}  // namespace swfplayer
