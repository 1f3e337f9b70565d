// The ActionScript 3 interpreter: the call of a method and the loop over
// its byte code. The instructions that make classes and objects and that
// start scripts are in swfplayer_avm2_classes.cpp.

#include "script/swfplayer_avm2.h"

#include "base/swfplayer_log.h"
#include "script/builtins/as_array.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_disasm.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// A register file bigger than this is not a method any compiler writes:
// the call is refused rather than allocated (calls nest up to the call
// depth, each with its own file).
const int k_register_limit = 4096;

// Leaves the player's call depth when the call ends, however it ends.
struct call_depth_guard {
    // Null when neither the environment nor the function has a player; the depth was then not
    // counted and the destructor has nothing to undo.
    player* m_player;
    explicit call_depth_guard(player* p) : m_player(p) {}
    ~call_depth_guard() {
        if (m_player) m_player->leave_call();
    }
};

}  // namespace

void as_3_function::operator()(const fn_call& fn) {
    if (fn.env == nullptr) {
        log_error("avm2: method %d called without an environment\n", m_method);
        return;
    }
    as_environment* env = fn.env;
    // An object's own environment goes before the caller's: the method then works on the value
    // stack and scope stack that belong to the object it is called on.
    if (fn.this_ptr && fn.this_ptr->get_environment()) env = fn.this_ptr->get_environment();

    // The environment's target serves as this only when the call names no object. A named object
    // with an instance link is replaced by the linked one, so register 0 holds the link's object
    // and not fn.this_ptr.
    as_object* this_obj = env->get_target_object();
    if (fn.this_ptr) {
        as_object* linked = fn.this_ptr->get_instance_link();
        this_obj = linked ? linked : fn.this_ptr;
    }
    if (this_obj == nullptr) {
        log_error("avm2: method %d called without this\n", m_method);
        return;
    }
    // The file gets one register more than m_local_count, for this, hence the >= in the test: 4095
    // locals make 4096 registers and pass, 4096 locals are refused. A negative count is refused
    // before it can reach resize.
    if (m_local_count < 0 || m_local_count >= k_register_limit) {
        log_error("avm2: method %d declares %d registers; call refused\n", m_method, m_local_count);
        return;
    }
    player* p = env->get_player();
    if (p == nullptr) p = get_player();
    // The guard is built only after enter_call has succeeded. A refused call returns here, so it
    // is not paired with a leave_call, while each return further down is.
    if (p && !p->enter_call()) {
        log_error("script function calls nested deeper than %d: call refused\n", get_script_limits().call_depth_limit);
        return;
    }
    call_depth_guard depth(p);
    // m_compiled is never valid: the interpreter runs every call.
    gc_ptr<as_object> hold_self(this);
    // The running code can drop the last other reference to the function or to its object, for
    // example by overwriting the member that held it. These two references keep both alive until
    // execute is back and the sizes are restored.
    gc_ptr<as_object> hold_this(this_obj);

    array<as_value> registers;
    registers.resize(m_local_count + 1);
    registers[0].set_as_object(this_obj);
    const int declared = m_param_type.size();
    // Surplus arguments are dropped and missing ones leave their registers undefined. With two
    // declared parameters, a call with three values fills registers 1 and 2; a call with one value
    // fills register 1 only. The second test in the loop covers a method that declares more
    // parameters than it has registers.
    const int count = declared < fn.nargs ? declared : fn.nargs;
    for (int i = 0; i < count && i + 1 < registers.size(); i++) registers[i + 1] = fn.arg(i);

    // Taken before execute, so that whatever the code leaves behind can be measured against it.
    const int stack_size = env->get_stack_size();
    // Scopes are shared with the caller while the method runs, but what the
    // method pushed is its own: left there, every call on a clip would
    // grow the clip's scope stack and shadow the caller's names.
    const int scope_size = env->m_scope.size();
    const bool verbose = get_verbose_action();
    if (verbose) log_msg("\nEX: call method #%d\n", m_method);
    // Takes the return value when the caller wants none, because execute writes through its result
    // pointer without testing it.
    as_value scratch;
    execute(registers, env, fn.result ? fn.result : &scratch);
    if (verbose) log_msg("EX: ended #%d.\n\n", m_method);
    // Code that stops early, on an unknown instruction or a refused action count, can leave
    // operands behind. With 3 values on entry and 5 on exit the stack is set back to 3, so the
    // caller finds its own values at the depth it expects.
    if (env->get_stack_size() != stack_size) {
        log_error("error: stack size on exit must be same as on entry, %d:%d \n", stack_size, env->get_stack_size());
        env->set_stack_size(stack_size);
    }
    if (env->m_scope.size() > scope_size) env->m_scope.resize(scope_size);
}

// Turns a multiname index into a property name. A run-time name is taken off the stack, so a
// caller must read the object below it only after this returns. On false, neither the name nor the
// stack has changed and the caller ends the method.
bool as_3_function::get_multiname(int index, vm_stack& stack, tu_string* name) const {
    const abc_def* abc = m_abc.get_ptr();
    if (abc == nullptr) return false;
    const int kind = abc->get_multiname_type(index);
    switch (kind) {
        case multiname::CONSTANT_QName:
        // These two kinds carry their name in the byte-code block, so nothing is popped.
        case multiname::CONSTANT_Multiname: *name = abc->get_multiname(index); return true;
        case multiname::CONSTANT_MultinameL: {
            // The type is tested before the pop. A number is accepted because an indexed access
            // such as list[2] brings its index this way; it is then looked up by its text form.
            if (stack.size() < 1 || !(stack.top(0).is_string() || stack.top(0).is_number())) {
                log_error("avm2: a run-time name must be a string or a number\n");
                return false;
            }
            *name = stack.pop().to_tu_string();
            return true;
        }
        default: log_error("avm2: multiname %d of kind 0x%02X names no property here\n", index, kind); return false;
    }
}

namespace {

// Operands of one method's code: nothing is read at or past the end.
class code_reader {
public:
    code_reader(const unsigned char* code, int size) : m_code(code), m_size(size), m_pc(0), m_ok(true) {}
    int pc() const { return m_pc; }
    bool at_end() const { return m_pc >= m_size; }
    // Goes false at the first read that fails and stays false. An instruction can therefore read
    // several operands in a row and test once, as long as it does so before it acts on them.
    bool ok() const { return m_ok; }
    unsigned char u8() {
        if (m_pc >= m_size) {
            m_ok = false;
            return 0;
        }
        return m_code[m_pc++];
    }
    // Reads a variable-length integer of seven bits per byte, low bits first, where a set high bit
    // announces another byte. 0x81 0x01 gives 1 + (1 << 7) = 129. A lone 0x81 at the end of the
    // code clears m_ok, since its high bit promises a byte that is not there. The fifth byte is
    // the last one possible, so its high bit is not tested.
    int u30() {
        int v = 0;
        const int n = read_vu30(v, m_code + m_pc, m_code + m_size);
        m_pc += n;
        // No byte left, or a last byte that says more follows: the integer
        // runs into the end of the code.
        if (n == 0 || (n < 5 && (m_code[m_pc - 1] & 0x80))) m_ok = false;
        return v;
    }
    // Three bytes, low byte first, with bit 23 as the sign. FD FF FF reads as 0xFFFFFD, and taking
    // away 0x1000000 gives -3. With fewer than three bytes left the position moves to the end, so
    // the remainder is not read as instructions.
    int s24() {
        if (m_pc + 3 > m_size) {
            m_ok = false;
            m_pc = m_size;
            return 0;
        }
        int v = m_code[m_pc] | (m_code[m_pc + 1] << 8) | (m_code[m_pc + 2] << 16);
        if (v & 0x800000) v -= 0x1000000;
        m_pc += 3;
        return v;
    }
    // Moves by a branch offset; false when the target lies outside the code.
    bool branch(int offset) {
        // The offset counts from the byte after the operand, because s24 has already moved m_pc
        // past it. At position 10 an offset of -4 leads to 6. The sum is made in a wider type so
        // that it cannot overflow. A target equal to m_size is allowed and simply ends the loop in
        // execute.
        const long long target = static_cast<long long>(m_pc) + offset;
        if (target < 0 || target > m_size) return false;
        m_pc = static_cast<int>(target);
        return true;
    }

private:
    const unsigned char* m_code;
    int m_size;
    int m_pc;
    bool m_ok;
};

const char* text_of(const as_value& v) { return v.to_xstring(); }

// Calls the member of an object found under a property name: a function
// directly, another object through its "__call__" member.
as_value call_member(const as_value& member, as_environment* env, const as_value& this_value, int nargs) {
    // The caller has laid the arguments on env with argument 0 on top, which is why the top index
    // is passed as the index of the first argument.
    if (member.is_function()) return call_method(member, env, this_value, nargs, env->get_top_index());
    as_object* obj = member.to_object();
    if (obj == nullptr) return as_value();
    as_value call;
    // The call still gets the original receiver as this, not the object that holds the "__call__"
    // member. A member that cannot be called at all gives undefined without a log line.
    if (obj->get_member("__call__", &call)) return call_method(call, env, this_value, nargs, env->get_top_index());
    return as_value();
}

}  // namespace

// Runs the byte code until a return instruction, the end of the code or an error. Only returnvoid
// and returnvalue write to result; all other endings leave it as the caller set it. Operands may
// be left on the stack, which operator() cleans up afterwards.
void as_3_function::execute(array<as_value>& registers, as_environment* env, as_value* result) {
    // Held for the whole run: the function itself does not keep its block alive, and the names and
    // constants used below are read from it.
    gc_ptr<abc_def> abc = m_abc.get_ptr();
    if (abc.get() == nullptr) {
        log_error("avm2: method %d: m_abc != NULL fails: its byte-code block is gone\n", m_method);
        return;
    }
    if (m_code.size() == 0) return;
    player* p = env->get_player();
    player::run_scope run(p);
    // Bundles the state of this call for the helpers op_constructsuper, op_constructprop,
    // op_newclass and start_script_for, so that they work on the same environment and block as the
    // loop.
    frame f = {registers, env, result, abc.get(), p, get_verbose_action()};
    const bool verbose = f.verbose;
    vm_stack& stack = env->m_stack;
    vm_stack& scope = env->m_scope;
    // The reader keeps a bare pointer into m_code. That pointer stays valid through the run
    // because operator() holds a reference to this function.
    code_reader in(static_cast<const unsigned char*>(m_code.data()), m_code.size());

    // Registers named by the code are checked: a bad index reads undefined
    // and writes nothing.
    auto reg = [&](int index) -> as_value* {
        if (index < 0 || index >= registers.size()) {
            log_error("avm2: method %d: register %d outside its %d registers\n", m_method, index, registers.size());
            return nullptr;
        }
        return &registers[index];
    };
    // Guards the instructions whose operand count comes from the code. A count read by u30 is kept
    // in an int, so a negative one is turned away too. Callers add 1 for the receiver: a call with
    // 2 arguments needs 3 values.
    auto stack_has = [&](int n, const char* what) {
        if (n >= 0 && n <= stack.size()) return true;
        log_error("avm2: method %d: %s takes %d values from a stack of %d; the method ends\n", m_method, what, n,
                  stack.size());
        return false;
    };

    while (!in.at_end()) {
        // Counted before the instruction is read, so a loop made by a backward branch passes this
        // check on each round. When the player refuses, the method ends with result unwritten.
        // Without a player nothing is counted.
        if (p && !p->count_action()) return;
        const int op = in.u8();
        switch (op) {
            case 0x11:    // iftrue
            case 0x12:    // iffalse
            case 0x14: {  // ifne
                const int offset = in.s24();
                // This break leaves only the switch; the test below it then logs the cut-off
                // operand and ends the method. The instructions with operands all follow this
                // pattern and test before they touch the stack, so no half-read instruction takes
                // effect.
                if (!in.ok()) break;
                bool taken;
                if (op == 0x14) {
                    // The right operand was pushed last and comes off first. With 1 and 2 on the
                    // stack, a is 1 and b is 2; they differ, so the branch is taken.
                    as_value b(stack.pop());
                    as_value a(stack.pop());
                    taken = !as_value::abstract_equality_comparison(a, b);
                } else {
                    const bool v = stack.pop().to_bool();
                    taken = op == 0x11 ? v : !v;
                }
                if (verbose) {
                    const char* how = taken ? "taken" : "not taken";
                    if (op == 0x11) log_msg("EX: iftrue\t %s\n", how);
                    if (op == 0x12) log_msg("EX: iffalse\t %s\n", how);
                    if (op == 0x14) log_msg("EX: ifne\t %s\n", how);
                }
                // The range is tested only for a branch that is taken; an offset that leads
                // outside does no harm to a run that passes it by.
                if (taken && !in.branch(offset)) {
                    log_error("avm2: method %d: a branch leaves the code; the method ends\n", m_method);
                    return;
                }
                break;
            }
            case 0x1D:  // popscope
                if (verbose) log_msg("EX: popscope\n");
                scope.pop();
                break;
            case 0x20:  // pushnull
                if (verbose) log_msg("EX: pushnull\n");
                // The cast picks the object constructor, which makes this the null object and not
                // a number or undefined.
                stack.push(as_value(static_cast<as_object*>(nullptr)));
                break;
            case 0x24: {  // pushbyte: the operand is a signed byte
                // u8 returns an unsigned value, so the cast restores the sign: 0xFF pushes -1, not
                // 255.
                const int v = static_cast<signed char>(in.u8());
                if (!in.ok()) break;
                if (verbose) log_msg("EX: pushbyte\t %d\n", v);
                stack.push(v);
                break;
            }
            case 0x25: {  // pushshort
                const int v = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: pushshort\t %d\n", v);
                stack.push(v);
                break;
            }
            case 0x26:
            case 0x27:  // pushtrue, pushfalse
                if (verbose) log_msg(op == 0x26 ? "EX: pushtrue\n" : "EX: pushfalse\n");
                stack.push(op == 0x26);
                break;
            case 0x29:  // pop
                if (verbose) log_msg("EX: pop\n");
                stack.pop();
                break;
            case 0x2A: {  // dup
                // Copied first: a reference to the top value could go stale when push makes the
                // stack grow.
                as_value v(stack.top(0));
                if (verbose) log_msg("EX: dup %s\n", text_of(v));
                stack.push(v);
                break;
            }
            case 0x2C: {  // pushstring
                const int i = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: pushstring\t '%s'\n", abc->get_string(i));
                stack.push(abc->get_string(i));
                break;
            }
            case 0x2D: {  // pushint
                // The operand is an index into the block's integer table, unlike pushbyte and
                // pushshort, which carry the number itself. pushstring and pushdouble work in the
                // same way with their own tables.
                const int i = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: pushint\t %d\n", abc->get_integer(i));
                stack.push(abc->get_integer(i));
                break;
            }
            case 0x2F: {  // pushdouble
                const int i = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: pushdouble\t %f\n", abc->get_double(i));
                stack.push(abc->get_double(i));
                break;
            }
            case 0x30: {  // pushscope
                // Moves the value from the operand stack to the scope stack, where findproperty
                // and getlex search for names. A scope the method does not pop is removed by
                // operator() after the run.
                as_value v(stack.pop());
                if (verbose) log_msg("EX: pushscope\t %s\n", text_of(v));
                scope.push(v);
                break;
            }
            case 0x46:    // callproperty
            case 0x4F: {  // callpropvoid
                const int m = in.u30();
                const int n = in.u30();
                if (!in.ok()) break;
                if (!stack_has(n + 1, op == 0x46 ? "callproperty" : "callpropvoid")) return;
                const tu_string name = abc->get_multiname(m);
                // The call gets an environment of its own, and the copy turns the arguments round.
                // For f(a, b) the stack holds receiver, a, b with b on top; top(0) is pushed
                // first, so call_env ends with a on top, and its top index is that of argument 0.
                as_environment call_env(p);
                for (int i = 0; i < n; i++) call_env.push(as_value(stack.top(i)));
                // Arguments and receiver leave the stack before the call. The called method may
                // run on this same environment, and it must find the stack at the size this method
                // will go on with.
                stack.drop(n);
                as_value receiver(stack.pop());
                as_value value;
                as_object* obj = receiver.to_object();
                if (obj) {
                    as_value member;
                    // A missing member is not an error: value stays undefined.
                    if (obj->get_member(name, &member)) value = call_member(member, &call_env, receiver, n);
                } else if (op == 0x46) {
                    as_value member;
                    // A receiver that yields no object can still have methods, which find_property
                    // looks up on the value itself.
                    if (receiver.find_property(name, &member)) {
                        value = call_method(member, &call_env, receiver, n, call_env.get_top_index());
                    }
                }
                // callproperty pushes one result even if nothing was called, because the code
                // after it expects a value there. callpropvoid pushes nothing.
                if (op == 0x46) {
                    if (verbose) {
                        log_msg("EX: callproperty\t 0x%p.%s(args:%d), result %s\n",
                                static_cast<const void*>(receiver.to_xstring()), name.c_str(), n, text_of(value));
                    }
                    stack.push(value);
                } else if (verbose) {
                    log_msg("EX: callpropvoid\t 0x%p.%s(args:%d)\n", static_cast<void*>(obj), name.c_str(), n);
                }
                break;
            }
            case 0x47:  // returnvoid
                if (verbose) log_msg("EX: returnvoid\t\n");
                // Set explicitly, since result may still hold an earlier value of the caller.
                result->set_undefined();
                return;
            case 0x48:  // returnvalue
                // The value is popped as it is handed over, so a method that balanced its other
                // pushes leaves the stack at its entry size.
                if (verbose) log_msg("EX: returnvalue \t%s\n", text_of(stack.top(0)));
                *result = as_value(stack.pop());
                return;
            case 0x49: {  // constructsuper
                const int n = in.u30();
                if (!in.ok()) break;
                // The order matters: the helper runs only once the receiver and its n arguments
                // are known to be on the stack. A false from either ends the method. constructprop
                // is guarded in the same way.
                if (!stack_has(n + 1, "constructsuper") || !op_constructsuper(f, n)) return;
                break;
            }
            case 0x4A: {  // constructprop
                const int m = in.u30();
                const int n = in.u30();
                if (!in.ok()) break;
                if (!stack_has(n + 1, "constructprop") || !op_constructprop(f, m, n)) return;
                break;
            }
            case 0x56: {  // newarray
                const int n = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: newarray\t arg_count:%i\n", n);
                if (!stack_has(n, "newarray")) return;
                gc_ptr<as_array> a = TU_GC_NEW(as_array, (p));
                // The last element is on top, so the deepest one is appended first. For [1, 2, 3],
                // top(2) is 1 and top(0) is 3. A count of 0 makes an empty array.
                for (int i = n - 1; i >= 0; i--) a->push(stack.top(i));
                stack.drop(n);
                stack.push(as_value(a.get()));
                break;
            }
            case 0x58: {  // newclass
                const int i = in.u30();
                if (!in.ok()) break;
                if (!op_newclass(f, i)) return;
                break;
            }
            case 0x5D:    // findpropstrict
            case 0x5E: {  // findproperty
                const int m = in.u30();
                if (!in.ok()) break;
                const tu_string name = abc->get_multiname(m);
                if (op == 0x5E) abc->get_multiname_namespace(m);
                // Both instructions push the object that owns the name, for a later instruction to
                // use as its receiver. They differ when no scope has the name: findproperty
                // settles for the global object, while findpropstrict first tries to start a
                // script for that name.
                as_object* owner = scope.find_property(name.c_str());
                if (owner == nullptr) {
                    if (op == 0x5D) {
                        // The global object becomes the owner only if start_script_for returned
                        // something; otherwise owner stays null and a null object is pushed.
                        if (start_script_for(f, name).get()) owner = get_global();
                    } else {
                        if (verbose) log_msg("EX: findproperty\t '%s', obj=global\n", name.c_str());
                        stack.push(as_value(get_global()));
                        break;
                    }
                }
                if (verbose) {
                    log_msg(op == 0x5D ? "EX: findpropstrict\t %s, obj=0x%p\n" : "EX: findproperty\t '%s', obj=0x%p\n",
                            name.c_str(), static_cast<void*>(owner));
                }
                stack.push(as_value(owner));
                break;
            }
            case 0x60: {  // getlex
                const int m = in.u30();
                if (!in.ok()) break;
                const tu_string name = abc->get_multiname(m);
                as_value value;
                scope.get_property(name.c_str(), &value);
                // value keeps its undefined state when no scope has the name, so a property that
                // exists but holds undefined is treated as missing as well. If no script can be
                // started for the name either, undefined is pushed.
                if (value.is_undefined()) {
                    gc_ptr<as_object> placeholder = start_script_for(f, name);
                    if (placeholder.get()) value.set_as_object(placeholder.get());
                }
                if (verbose) log_msg("EX: getlex\t %s, value=%s\n", name.c_str(), text_of(value));
                stack.push(value);
                break;
            }
            case 0x61:    // setproperty
            case 0x68: {  // initproperty
                const int m = in.u30();
                if (!in.ok()) break;
                const tu_string name = abc->get_multiname(m);
                // The value lies on top and its target below. Both are copies, so nothing that
                // set_member does to the stack can change them before the drop.
                as_value value(stack.top(0));
                as_value target(stack.top(1));
                if (op == 0x61 && verbose) {
                    log_msg("EX: setproperty\t %s.%s, value=%s\n", text_of(target), name.c_str(), text_of(value));
                }
                as_object* obj = target.to_object();
                // Setting a property on something that is not an object has no effect, but both
                // operands are still dropped and the method goes on.
                if (obj) obj->set_member(name, value);
                if (op == 0x68 && verbose) {
                    log_msg("EX: initproperty\t 0x%p.%s=%s\n", static_cast<void*>(obj), name.c_str(), text_of(value));
                }
                stack.drop(2);
                break;
            }
            case 0x62:    // getlocal
            case 0x63: {  // setlocal
                const int i = in.u30();
                if (!in.ok()) break;
                as_value* r = reg(i);
                if (op == 0x62) {
                    // A bad index still pushes one value, and setlocal below still pops one. The
                    // stack therefore keeps the depth that the following instructions count on.
                    as_value v = r ? *r : as_value();
                    if (verbose) log_msg("EX: getlocal\t index=%i, value=%s\n", i, text_of(v));
                    stack.push(v);
                } else {
                    if (verbose) log_msg("EX: setlocal\t index=%i, value=%s\n", i, text_of(stack.top(0)));
                    as_value v(stack.pop());
                    if (r) *r = v;
                }
                break;
            }
            case 0x65: {  // getscopeobject
                // A single byte, unlike the variable-length index of most other instructions. It
                // counts from the bottom of the scope stack, so 0 is the oldest scope. An index
                // past the top ends the method, whereas a bad register index is only logged.
                const int i = in.u8();
                if (!in.ok()) break;
                if (i >= scope.size()) {
                    log_error("avm2: method %d: getscopeobject %d: index < scope.size() fails (%d); the method ends\n",
                              m_method, i, scope.size());
                    return;
                }
                as_value v(scope.bottom(i));
                if (verbose) log_msg("EX: getscopeobject\t index=%i, value=%s\n", i, text_of(v));
                stack.push(v);
                break;
            }
            case 0x66: {  // getproperty
                const int m = in.u30();
                if (!in.ok()) break;
                tu_string name;
                // Must come before the object is read. For list[2] the stack holds the list and
                // then 2; once the name is popped, top(0) is the list.
                if (!get_multiname(m, stack, &name)) return;
                as_value value;
                as_object* obj = stack.top(0).to_object();
                if (obj) {
                    // Keeps the object alive during the lookup, in case code run by get_member
                    // releases it.
                    gc_ptr<as_object> hold(obj);
                    if (!obj->get_member(name, &value)) value.set_undefined();
                }
                if (verbose) log_msg("EX: getproperty\t %s, value=%s\n", name.c_str(), text_of(value));
                // The value takes the object's place, so there is no push or drop here. Anything
                // that is not an object gives undefined.
                stack.top(0) = value;
                break;
            }
            case 0x73: {  // convert_i
                const int v = stack.top(0).to_int();
                stack.top(0).set_int(v);
                if (verbose) log_msg("EX: convert_i : %i \n", v);
                break;
            }
            case 0x80: {  // coerce: the type is not checked
                const int m = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: coerce : %s todo\n", abc->get_multiname(m));
                break;
            }
            case 0x85: {  // coerce_s
                // A copy of the text, so that set_tu_string does not read from the value it is
                // overwriting.
                const tu_string text = stack.top(0).to_tu_string();
                stack.top(0).set_tu_string(text);
                if (verbose) log_msg("EX: coerce_s : %s\n", text.c_str());
                break;
            }
            case 0x96:  // not
                if (verbose) log_msg("EX: not\n");
                stack.top(0).set_bool(!stack.top(0).to_bool());
                break;
            case 0xA0: {  // add
                // b is a copy while a refers to the slot below it, where the result is built;
                // dropping the top then leaves the result in place. If either operand is a string
                // the two are joined, so "a" and 1 give "a1"; otherwise 1 and 2 are added to 3.
                as_value b(stack.top(0));
                as_value& a = stack.top(1);
                if (!a.is_string() && !b.is_string()) {
                    a += b.to_number();
                } else {
                    const tu_string& tail = b.to_tu_string();
                    // The lengths are added in a wider type, so two long strings cannot overflow
                    // the sum. When the result would be too long, the left operand stays as the
                    // result and the method continues at the right stack depth.
                    if (!script_string_fits(p, static_cast<long long>(a.to_tu_string().size()) + tail.size(), "add")) {
                        stack.drop(1);
                        break;
                    }
                    tu_string text = a.to_tu_string();
                    text += tail;
                    a.set_tu_string(text);
                }
                stack.drop(1);
                break;
            }
            case 0xA2: {  // multiply
                if (verbose) log_msg("EX: multiply\n");
                // Both operands are read before the lower slot is overwritten; the drop then
                // leaves the product on top.
                const double v = stack.top(1).to_number() * stack.top(0).to_number();
                stack.top(1).set_double(v);
                stack.drop(1);
                break;
            }
            case 0xAB: {  // equals
                // Compared before the drop, after which top(0) is the slot that held the left
                // operand and now receives the answer.
                const bool r = as_value::abstract_equality_comparison(stack.top(1), stack.top(0));
                if (verbose) {
                    log_msg("EX: equals %s & %s : %s\n", text_of(stack.top(0)), text_of(stack.top(1)),
                            r ? "true" : "false");
                }
                stack.drop(1);
                stack.top(0).set_bool(r);
                break;
            }
            case 0xAD: {  // lessthan
                // The left operand is the lower one, and the order counts here: with 1 below 2 the
                // test is 1 < 2. The comparison returns an as_value and not a bool, and it is
                // stored as it comes.
                const as_value r = as_value::abstract_relational_comparison(stack.top(1), stack.top(0));
                if (verbose) {
                    log_msg("EX: lessthan %s & %s : %s\n", text_of(stack.top(1)), text_of(stack.top(0)),
                            r.to_string());
                }
                stack.drop(1);
                stack.top(0) = r;
                break;
            }
            case 0xC2: {  // inclocal_i
                const int i = in.u30();
                if (!in.ok()) break;
                if (verbose) log_msg("EX: inclocal_i %i\n", i);
                as_value* r = reg(i);
                // Adding in unsigned arithmetic makes the overflow wrap: 2147483647 becomes
                // -2147483648, where a signed addition would be undefined behaviour.
                if (r) r->set_int(static_cast<int>(static_cast<unsigned int>(r->to_int()) + 1u));
                break;
            }
            case 0xD0:
            case 0xD1:
            case 0xD2:
            case 0xD3: {  // getlocal_0 to getlocal_3
                // The low two bits of the instruction are the register number: 0xD2 & 3 is 2. The
                // setlocal group below starts at 0xD4, whose low bits are 0 again, so the same
                // mask serves there.
                as_value* r = reg(op & 3);
                as_value v = r ? *r : as_value();
                stack.push(v);
                if (verbose) log_msg("EX: getlocal_%d\t %s\n", op & 3, text_of(v));
                break;
            }
            case 0xD4:
            case 0xD5:
            case 0xD6:
            case 0xD7: {  // setlocal_0 to setlocal_3
                as_value* r = reg(op & 3);
                // Popped even if the register does not exist, to keep the stack level.
                as_value v(stack.pop());
                if (r) *r = v;
                if (verbose) log_msg("EX: setlocal_%d\t %s\n", op & 3, text_of(v));
                break;
            }
            // The length of an unknown instruction's operands is not known either, so the next
            // instruction cannot be found and the method has to end.
            default: log_msg("TODO opcode 0x%02X\n", op); return;
        }
        // Reached by the break of each case, this is the one place where a failed operand read is
        // reported.
        if (!in.ok()) {
            log_error("avm2: method %d: the code ends inside an instruction's operands\n", m_method);
            return;
        }
    }
}

}  // namespace swfplayer
