#include "engine/Operations.h"

namespace engine {

const OpTable::Fn* OpTable::Find(std::string_view name) const {
    for (const OpTable* t = this; t; t = t->parent) {
        auto it = t->ops.find(name);
        if (it != t->ops.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace engine
