/*
 * Holds the settings of one animation and the progress of its run; animationType decides which
 * group of fields is read.
 */
#pragma once
// Template-configured looping rotation, scale pulse or alpha fade, with finish events.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace game {

class SimpleAnimation : public engine::Component {
    VEX_COMPONENT(SimpleAnimation, engine::Component)

public:
    enum class AnimationType { Rotate = 0, Scale = 1, Alpha = 2 };
    enum class RotateDirection { Right = 0, Left = 1 };

    AnimationType animationType = AnimationType::Rotate;
    RotateDirection rotateDirection = RotateDirection::Right;
    float rotateSpeed = 0;
    float firstScale = 1;
    float toScale = 1;
    float scaleSpeed = 0;
    engine::UiEvent<> scaleFinish;
    float fromAlpha = 1;
    float toAlpha = 1;
    float alphaSpeed = 0;
    // Searched on the first enable in Alpha mode; what is found replaces the two references below,
    // and the sprite wins when both exist.
    engine::Ref<engine::GameObject> textureObject;
    engine::Ref<engine::SpriteRenderer> spriteAlpha;
    engine::Ref<engine::Image> imageAlpha;
    engine::UiEvent<> alphaFinish;

    void OnEnable() override;
    void Update() override;

private:
    float Alpha() const;
    void SetAlpha(float a);
    // Set by the first enable and never cleared, so the starting value is applied once per
    // component.
    bool prepared = false;
    bool finished = false;  // the finish event of this run has been raised
};

}  // namespace game
