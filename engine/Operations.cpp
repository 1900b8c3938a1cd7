#include "engine/Operations.h"

namespace engine {

const OpTable::Fn* OpTable::Find(std::string_view name, uint64_t hash) const {
    for (const OpTable* t = this; t; t = t->parent)
        for (const Entry& e : t->ops)
            if (e.hash == hash && e.name == name) return &e.fn;
    return nullptr;
}

void OpTable::Set(std::string name, Fn fn) {
    uint64_t h = HashName(name);
    for (Entry& e : ops)
        if (e.hash == h && e.name == name) {
            e.fn = std::move(fn);
            return;
        }
    ops.push_back({h, std::move(name), std::move(fn)});
}

}  // namespace engine
