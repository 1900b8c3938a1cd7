#include "engine/Operations.h"

namespace engine {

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
