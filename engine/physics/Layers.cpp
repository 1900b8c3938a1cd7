/*
 * Keeps the layer names and a symmetric collision matrix, one 32-bit row per layer. Every pair
 * touches until it is ignored, and names become indices through a linear, case-sensitive search
 * that Define and GetMask share.
 */
#include "engine/physics/Layers.h"

namespace engine {

Layers::Layers() {
    matrix.fill(0xFFFFFFFFu);
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return names[size_t(layer)];
}

bool Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    int taken = NameToLayer(name);
    // Giving a layer the name it already has passes, and so does an empty name, for which
    // NameToLayer returns -1.
    if (taken >= 0 && taken != layer) return false;
    names[size_t(layer)] = std::move(name);
    return true;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> list) const {
    LayerMask mask = 0;
    for (std::string_view n : list)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
    if (ignore) {
        // Both rows change together so that Collide(a, b) equals Collide(b, a): ignoring 4 and 5
        // clears bit 5 of row 4 and bit 4 of row 5.
        matrix[size_t(a)] &= ~(1u << b);
        matrix[size_t(b)] &= ~(1u << a);
    } else {
        matrix[size_t(a)] |= 1u << b;
        matrix[size_t(b)] |= 1u << a;
    }
}

bool Layers::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
    return !Collide(a, b);
}

}  // namespace engine
