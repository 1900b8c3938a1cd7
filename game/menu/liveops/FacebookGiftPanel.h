#pragma once
// The gift center's social-network panel: the daily share gift and the daily invite-friends
// gift, each a gift pack paid when the social network reports the share or the request sent.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class FacebookGiftPanel : public engine::Component {
    VEX_COMPONENT(FacebookGiftPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<FacebookGiftPanel>& ops) {
        ops.Add("Set", &FacebookGiftPanel::Set);
        ops.Add("Share", &FacebookGiftPanel::Share);
        ops.Add("InviteFriends", &FacebookGiftPanel::InviteFriends);
    }

    struct Gift {
        engine::Ref<engine::Image> giftPackIcon;
        engine::Ref<engine::GameObject> button, doneButton;
        engine::Ref<engine::Text> alert;
    };
    struct AssignObjects {
        Gift shareFacebook, inviteFriends;
    };
    AssignObjects assignObjects;
    bool isCanShare = false, isCanInviteFriends = false;

    void Set();
    void Share();
    void InviteFriends();

    static void Build(engine::GameObject& panel);

private:
    void Shared();
    void Invited();
};

}  // namespace game::menu
