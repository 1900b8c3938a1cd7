/*
 * Fills one row of the language list and handles a tap on it. Set stores the name and code and
 * derives the flag, caption and tick from them, so calling it again with the same values refreshes
 * the row. OnClick relies on this after the language has changed.
 */
#include "game/foundation/LanguageItem.h"

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LanguageDialog.h"
#include "game/foundation/LoadScene.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

platform::Localization& Loc() { return engine::CurrentWorld().Service<platform::Localization>(); }

}  // namespace

void LanguageItem::RegisterOps(engine::OpRegistrar<LanguageItem>& ops) { ops.Add("OnClick", &LanguageItem::OnClick); }

void LanguageItem::Set(const std::string& name, const std::string& code) {
    languageName = name;
    languageCode = code;
    isCurrentLanguage = Loc().CurrentLanguage() == name;
    if (auto* setter = GetComponent<platform::SetLanguage>()) setter->languageName = name;
    // An unsuitable code clears the sprite, so a row filled a second time does not keep its
    // earlier flag.
    if (engine::Image* flag = assignObjects.flag.Get()) {
        // The code comes from the table: only a plain resource name may pick the flag.
        if (engine::Resources::IsSafeRelativePath(code)) flag->SetSprite(code);
        else flag->SetSprite(static_cast<const engine::Sprite*>(nullptr));
    }
    if (engine::Text* text = assignObjects.name.Get()) text->SetText(name);
    if (engine::GameObject* tick = assignObjects.tickIcon.Get()) tick->SetActive(isCurrentLanguage);
}

void LanguageItem::OnClick() {
    if (auto* setter = GetComponent<platform::SetLanguage>()) setter->ApplyLanguage();
    Set(languageName, languageCode);
    // Every row found is refreshed, because the one that was current before has to lose its tick
    // too.
    for (LanguageItem* row : GetWorld().FindObjectsOfType<LanguageItem>()) row->Set(row->languageName, row->languageCode);
}

}  // namespace game
