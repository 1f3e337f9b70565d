#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_EXTENSION_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_EXTENSION_H

// Extension characters: display-list characters whose bounds and drawing
// come from a host plug-in found by key in a process-wide registry. This
// system registers no plug-in, so every key finds none and the character
// shows nothing; the order of calls a plug-in would meet is kept.

#include "reader/swfplayer_character_def.h"
#include "runtime/swfplayer_display_character.h"

namespace swfplayer {

class extension_instance;

class extension_plugin {
public:
    virtual void init() {}
    virtual ~extension_plugin() {}
    virtual void get_bound(rect* out) { *out = rect(); }
    virtual void display(const matrix& /*world*/) {}
    virtual void on_instance(extension_instance* /*instance*/) {}
};

typedef extension_plugin* (*extension_factory)();

// Records nothing in this system: no plug-in can be found.
void addPlugInByKey(const char* key, extension_factory factory);
// The hook run when the registry is first asked while empty.
void registCCNodePlugin(void (*hook)());
extension_plugin* createPlugInByKey(const char* key);
// How many plug-ins the registry holds (always 0 here).
int plugin_count();

enum { AS_EXTENSION_DEF = 47, AS_EXTENSION_INSTANCE = 48 };

class extension_definition : public character_def {
public:
    enum { class_id = AS_EXTENSION_DEF };
    extension_definition(player* p, const char* key);
    ~extension_definition() override;
    bool is(int class_id) const override { return class_id == AS_EXTENSION_DEF || character_def::is(class_id); }
    void get_bound(rect* out) override;
    character* create_character_instance(character* parent, int id) override;
    extension_plugin* getPlugin() const { return m_plugin; }

private:
    extension_plugin* m_plugin;
};

class extension_instance : public display_character {
public:
    enum { class_id = AS_EXTENSION_INSTANCE };
    extension_instance(player* p, extension_definition* def, character* parent, int id);
    ~extension_instance() override;
    bool is(int class_id) const override {
        return class_id == AS_EXTENSION_INSTANCE || display_character::is(class_id);
    }
    void display() override;
    character_def* get_character_def() override { return m_def.get(); }

private:
    gc_ptr<extension_definition> m_def;
};

}  // namespace swfplayer

#endif
