#pragma once
// The gift center's like panel: a gift pack, once ever, for liking the game's page. The pack
// is paid when the player comes back to the game after the like button sent them to the page.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class SocialGiftPanel : public engine::Component {
    VEX_COMPONENT(SocialGiftPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SocialGiftPanel>& ops) {
        ops.Add("Set", &SocialGiftPanel::Set);
        ops.Add("LikePage", &SocialGiftPanel::LikePage);
        ops.Add("OnApplicationFocus", &SocialGiftPanel::OnApplicationFocus);
    }

    static constexpr const char* kPageLink = "https://www.facebook.com/vexmora";

    struct AssignObjects {
        engine::Ref<engine::Image> giftPackIcon;
        engine::Ref<engine::GameObject> likeButton, likedAlert;
    };
    AssignObjects assignObjects;
    bool isWaitingLike = false;

    void Set();
    void LikePage();
    void doLikePage();
    void OnApplicationFocus(bool focused);

    static void Build(engine::GameObject& panel);
};

}  // namespace game::menu
