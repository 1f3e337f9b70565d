#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_AVM2_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_AVM2_H

// One ActionScript 3 method as the byte-code block describes it: its
// signature (parameter and return types, optional defaults) and, once a
// body is read, its stack and scope sizes, code, exception records and
// body traits. Running the code is the interpreter's; until it exists a
// call logs once and leaves its result undefined.

#include "base/container.h"
#include "base/membuf.h"
#include "base/weak_ptr.h"
#include "swfplayer/swfplayer_function.h"

namespace swfplayer {

class abc_def;
class abc_reader;
struct traits_info;
struct except_info;

struct option_detail {
    int m_value;
    unsigned char m_kind;
};

class as_3_function : public as_function {
public:
    enum { class_id = AS_3_FUNCTION };
    as_3_function(abc_def* abc, int method, player* player);
    ~as_3_function() override;
    bool is(int class_id) const override { return class_id == AS_3_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    // False when the signature fails a check (logged by the reader).
    bool read(abc_reader* in);
    bool read_body(abc_reader* in);

    tu_weak_ptr<abc_def> m_abc;
    int m_return_type;
    array<int> m_param_type;
    int m_name;
    unsigned char m_flags;
    array<option_detail> m_options;
    int m_method;
    int m_max_stack;
    int m_local_count;
    int m_init_scope_depth;
    int m_max_scope_depth;
    membuf m_code;
    array<gc_ptr<except_info> > m_exception;
    array<gc_ptr<traits_info> > m_trait;
    bool m_has_body;
};

}  // namespace swfplayer

#endif
