/*
 * Destroys the component's own game object one second after a scene load reported while it is
 * enabled; the callbacks hold Refs and check them, since component or object may be gone by then.
 */
#include "game/foundation/PreLoadController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"

namespace game {

void PreLoadController::OnEnable() {
    engine::Ref<PreLoadController> self(this);
    loadedToken = GetWorld().Scenes().SubscribeLoaded([self](engine::Scene&) {
        PreLoadController* me = self.Get();
        if (!me) return;
        engine::Ref<engine::GameObject> cover(&me->GetGameObject());
        Extension::WaitAndDo(
            1,
            [cover] {
                if (auto* go = cover.Get()) go->GetWorld().Destroy(go);
            },
            me);
    });
}

void PreLoadController::OnDisable() {
    if (loadedToken) GetWorld().Scenes().UnsubscribeLoaded(loadedToken);
    // Zeroing the token keeps a second OnDisable from unsubscribing again.
    loadedToken = 0;
}

}  // namespace game
