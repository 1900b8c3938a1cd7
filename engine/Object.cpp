/*
 * Creates the liveness token that handles share and marks it dead on destruction.
 */
#include "engine/Object.h"

namespace engine {

Object::Object() : life(std::make_shared<Life>()) {}
Object::~Object() {
    alive = false;
    life->alive = false;
}

}  // namespace engine
