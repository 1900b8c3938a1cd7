#pragma once
// The widgets of the login screens and their dialogs, built in code: the "Login" scene (three
// login buttons, the loading bar, the asset-bundle bar), the "FirstSetCharacterInfo" scene,
// and the dialog templates "PrivacyPolicyDialog", "RateGameDialog", "NoticeDialog" and
// "EnterCharacterNameDialog". Every widget has a fixed name, so tests and scripts reach it by
// its path (e.g. "LoginCanvas/LoginButtons/GuestButton").
#include <any>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Ui.h"

namespace game {

namespace loginui {

// A widget `name` under `parent`, anchored at one point of it.
engine::GameObject* Widget(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size);
// A text; with a term, the text follows the term in the player's language.
engine::Text* Label(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 anchor,
                    engine::Vec2 size, const std::string& term = "");
// A button with a label child "Text"; a click sends `operation` (with `argument` when given)
// to `target`.
engine::GameObject* Button(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                           const std::string& labelTerm, engine::Vec2 anchor, engine::Vec2 size,
                           const std::string& operation, std::any argument = {});
// A bar: a dark back `name` and its horizontally filled front "Forceground".
struct BarParts {
    engine::GameObject* bar = nullptr;
    engine::Image* fill = nullptr;
};
BarParts Bar(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size);
// An overlay canvas covering the screen.
engine::GameObject* Canvas(engine::World& w, const std::string& name, int sortingOrder = 0);
// A dialog's backdrop "BlackPanel" and content "Main" (both hidden until the dialog opens).
engine::GameObject* DialogFrame(engine::GameObject& root, engine::Vec2 mainSize);

}  // namespace loginui

// Registers the login dialogs' templates (the framework's own come from FoundationSetup).
void RegisterLoginDialogTemplates(engine::Resources& resources);

}  // namespace game
