#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Singleton.h"

namespace game {

// The fade of one sprite or image, on the faded object. Kept apart from the app-wide
// EffectController so that a faded widget can never be taken for the instance that shakes.
class EffectFading : public engine::Component {
    VEX_COMPONENT(EffectFading, engine::Component)

public:
    EffectController::Status status = EffectController::Status::NoEffect;
    EffectController::FadingTextureType fadingTextureType = EffectController::FadingTextureType::Sprite;
    float fadingSpeed = 0;
    std::function<void()> onFadingComplete;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::Image> image;

    void Update() override;
};

}  // namespace game
