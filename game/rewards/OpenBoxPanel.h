#pragma once
// The full-screen panel in which a bought or free box is opened: gun and melee frag boxes and
// gemstone chests. The caller draws and grants the contents first; the panel shows the box,
// lets it play its preparing and opening states and tells the caller when it has opened.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Animator;
}

namespace game::rewards {

class OpenBoxPanel : public Singleton<OpenBoxPanel> {
    VEX_COMPONENT(OpenBoxPanel, Singleton<OpenBoxPanel>)
public:
    static void RegisterOps(engine::OpRegistrar<OpenBoxPanel>& ops);

    static constexpr float kOpenTime = 0.7f;
    // Shown for a box identifier that has no template of its own.
    static constexpr const char* kGenericBox = "Box";
    // The boxes of each kind, for an identifier without a template of its own.
    static constexpr const char* kGunBox = "GunFragsBoxModel";
    static constexpr const char* kSecondWeaponBox = "SecondWeaponFragsBoxModel";
    static constexpr const char* kGemstoneChest = "GemstoneChestModel";

    struct AssignObjects {
        engine::Ref<engine::GameObject> boxContainer;
        engine::Ref<engine::GameObject> boxName;  // its Text
    };

    AssignObjects assignObjects;
    engine::Ref<engine::Animator> animator;
    std::string boxID;
    engine::Ref<engine::GameObject> box;
    std::function<void()> onOpenComplete;

    void Awake() override;
    // Puts the box of that identifier in the panel and brings the panel in; once in, the box
    // plays its preparing state. An identifier with no template of its own shows the box of its
    // kind (gun frag box, melee frag box, gemstone chest) with the identifier's picture; one of
    // no known kind, or one that is not a plain resource name, shows the plain "Box".
    void Show(const std::string& boxID, const std::string& boxName, std::function<void()> onComplete);
    void PrepairToOpenBox();
    void OpenBox();
    void OpenComplete();
    void Close();

    // The panel's own template "OpenBoxPanel" and a box template for each identifier given,
    // each box with its "PrepairToOpenBox" and "OpenBox" states.
    static void RegisterTemplates(engine::Resources& resources, const std::vector<std::string>& boxIDs);
    // The box template shown for an identifier with no template of its own.
    static const char* KindTemplate(const std::string& boxID);
    static void AddBoxStates(engine::GameObject& box);
};

}  // namespace game::rewards
