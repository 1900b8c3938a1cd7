/*
 * Fills a reward receipt with an icon and an amount, then closes it on a press. The opening
 * parameters carry the icon key first and the amount as text second; showing parses them and hands
 * them to Set, and the per-frame update reads input only once the open flag is set.
 */
#include "game/economy/PurchaseCompletedDialog.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EnergyDataController.h"
#include "platform/i18n/Localization.h"

namespace game::economy {

namespace {

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& name) {
    if (auto* i = image.Get()) i->SetSprite(name);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

}  // namespace

void PurchaseCompletedDialog::OnShowDialog() {
    // A reused receipt waits for its own opening before a press may close it.
    isOpenCompleted = false;
    Gateway().PlaySound("snd_getReward");
    // With fewer than two parameters the icon and amount keep what they held before.
    if (parameters.size() >= 2) {
        float value = 0;
        const std::string& text = parameters[1];
        // The end-pointer check refuses trailing text: "12.5" gives 12.5, while "12x" and "inf"
        // log a warning and fall back to 0.
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
            GetWorld().GetLog().Warning("PurchaseCompletedDialog: bad value \"" + text + "\"");
            value = 0;
        }
        Set(parameters[0], value);
    }
}

void PurchaseCompletedDialog::OnUpdate() {
    if (!isShowing || !isOpenCompleted) return;
    if (GetWorld().Service<engine::Input>().PrimaryDown()) Close();
}

void PurchaseCompletedDialog::Set(const std::string& iconPath, float rewardValue) {
    // A sprite key of the resources, never a file path (the resources refuse unsafe names).
    SetSprite(img_rewardIcon, iconPath);
    SetText(txt_rewardValue, ShortestText(rewardValue));
}

}  // namespace game::economy
