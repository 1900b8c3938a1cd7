#pragma once
// Named physics layers (32 of them) and the matrix of which layers touch each other.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kIgnoreRaycastLayer = 2;
// What queries use when no mask is given: everything but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

class Layers {
public:
    static constexpr int kCount = 32;
    Layers();

    // -1 for a name no layer has.
    int NameToLayer(std::string_view name) const;
    // The empty text for an unnamed or out-of-range layer.
    const std::string& LayerToName(int layer) const;
    // False when the index is out of range or the name is already taken by another layer.
    bool Define(int layer, std::string name);
    // The mask of the named layers; unknown names add nothing.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;

    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool Collide(int a, int b) const {
        return a >= 0 && a < kCount && b >= 0 && b < kCount && (matrix[size_t(a)] >> b & 1u);
    }

private:
    std::array<std::string, kCount> names;
    std::array<uint32_t, kCount> matrix;  // bit b of row a: layers a and b touch
};

}  // namespace engine
