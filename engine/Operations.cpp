/*
 * Registers named operations and flattens a class's table with its bases' for fast lookup.
 * Registration must be finished before Seal, because the index stores addresses of entries.
 */
#include "engine/Operations.h"

namespace engine {

void OpTable::Set(std::string name, Fn fn) {
    uint64_t h = HashName(name);
    for (Entry& e : ops)
        if (e.hash == h && e.name == name) {
            // Registering a name again in the same table replaces its function.
            e.fn = std::move(fn);
            return;
        }
    ops.push_back({h, std::move(name), std::move(fn)});
}

void OpTable::Seal() {
    index.clear();
    names = 0;
    for (const OpTable* t = this; t; t = t->parent)
        for (const Entry& e : t->ops) {
            bool hidden = false;
            // The walk starts at the derived class, so a name already indexed hides the base's
            // entry.
            for (const Entry* have : index) hidden = hidden || (have->hash == e.hash && have->name == e.name);
            if (hidden) continue;
            index.push_back(&e);
            names |= NameBit(e.hash);
        }
    sealed = true;
}

}  // namespace engine
