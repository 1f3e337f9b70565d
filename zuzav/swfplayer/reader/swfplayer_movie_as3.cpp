// The movie definition's side of ActionScript 3: the movie's entry script
// and the binding of the movie's own timeline to the class its
// symbol-class table names. The interpreter (script/) knows nothing of
// movies; these start it on what the reader loaded.

#include "base/swfplayer_log.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_avm2.h"
#include "script/swfplayer_character.h"

namespace swfplayer {

void run_as3_entry_script(movie_def_impl* def, character* root_movie) {
    if (def == nullptr || root_movie == nullptr || !def->m_is_as3) return;
    abc_def* abc = def->get_abc();
    if (abc == nullptr) return;
    gc_ptr<abc_def> hold(abc);
    as_3_function* entry = abc->get_script_function("");
    if (entry == nullptr) {
        log_error("avm2: the block has no script to start the movie with\n");
        return;
    }
    run_avm2_method(entry, root_movie->get_player(), root_movie);
}

as_function* movie_def_impl::instanciate_class(character* ch) const {
    if (ch == nullptr) return nullptr;
    // Only the movie's own timelines are made from the movie definition;
    // their id is the main timeline's (-1), which the table keeps as 0.
    tu_string name;
    if (!m_symbol_classes.get(0, &name)) return nullptr;
    abc_def* abc = m_abc.get();
    if (abc == nullptr) {
        log_error("avm2: character 0 is bound to class '%s' but the movie has no byte-code block\n", name.c_str());
        return nullptr;
    }
    instance_info* ii = abc->get_instance_info(name);
    ch->set_instance(ii);
    if (ii) {
        for (int i = 0; i < ii->m_trait.size(); i++) {
            const traits_info* t = ii->m_trait[i].get();
            const tu_string trait_name = abc->get_multiname(t->m_name);
            switch (t->m_kind) {
                case traits_info::Trait_Method:
                case traits_info::Trait_Getter:
                case traits_info::Trait_Setter:
                    ch->set_member(trait_name, as_value(abc->get_method(t->trait_method.m_method)));
                    break;
                case traits_info::Trait_Slot:
                case traits_info::Trait_Const: ch->set_member(trait_name, as_value(0)); break;
                default:
                    log_error("avm2: trait '%s' of kind %d of class '%s' is not installed\n", trait_name.c_str(),
                              t->m_kind, name.c_str());
                    break;
            }
        }
    }
    return abc->get_class_constructor(name);
}

}  // namespace swfplayer
