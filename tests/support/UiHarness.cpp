/*
 * Drives a world's screens the way a player would and reads back what they show. A path is
 * resolved to an object, the object to a screen point, and the point to touches on the Input
 * service, with world frames stepped in between so the events get handled. Ui keeps no state but
 * the reference to its TestWorld, which must outlive it. The Make functions build small screens
 * for the same helpers to act on.
 */
#include "support/UiHarness.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

namespace vtest {

using namespace engine;

GameObject* Ui::Find(const std::string& path) { return FindByPath(tw.W(), path); }

Vec2 Ui::CenterOf(const std::string& path) {
    GameObject* go = Find(path);
    if (!go) {
        ADD_FAILURE() << "no object at " << path;
        return {-1, -1};
    }
    // Layout is brought up to date first, so that changes made since the last frame count in the
    // corners read below.
    tw->Service<UiSystem>().UpdateLayout();
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) {
        ADD_FAILURE() << path << " has no rect";
        return {-1, -1};
    }
    auto c = rt->GetWorldCorners();
    // The midpoint of two opposite corners: x values of 100 and 300 give 200.
    return Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

void Ui::Tap(Vec2 screen, int finger) {
    Input& in = tw->Service<Input>();
    in.TouchDown(finger, screen);
    tw.Step();
    in.TouchUp(finger, screen);
    tw.Step();
    tw.Step();
}

void Ui::Drag(Vec2 from, Vec2 to, int frames, int finger) {
    Input& in = tw->Service<Input>();
    in.TouchDown(finger, from);
    tw.Step();
    for (int i = 1; i <= frames; ++i) {
        // With 5 frames the touch moves by fifths, and the last move lands on the target before
        // the release. With 0 frames the loop is skipped and the finger is lifted at the target
        // without a move.
        in.TouchMove(finger, from + (to - from) * (float(i) / float(frames)));
        tw.Step();
    }
    in.TouchUp(finger, to);
    tw.Step();
}

bool Ui::PressButton(const std::string& path) {
    GameObject* go = Find(path);
    // Checked before CenterOf, which would record a test failure; here a missing widget is just
    // false. True means that the tap was sent, not that a button reacted.
    if (!go || !go->GetComponent<RectTransform>()) return false;
    Tap(CenterOf(path));
    return true;
}

bool Ui::TypeInto(const std::string& path, const std::string& text, bool submit) {
    GameObject* go = Find(path);
    if (!go || !go->GetComponent<InputField>()) return false;
    // TypeText names no field, so the tap has to come first to select the one that gets the text.
    Tap(CenterOf(path));
    Input& in = tw->Service<Input>();
    in.TypeText(text);
    tw.Step();
    if (submit) {
        in.KeyDown("Return");
        tw.Step();
        in.KeyUp("Return");
        tw.Step();
    }
    return true;
}

std::string Ui::ReadText(const std::string& path) {
    GameObject* go = Find(path);
    if (!go) {
        ADD_FAILURE() << "no object at " << path;
        return "";
    }
    // An object with both components reports the input field's text.
    if (InputField* f = go->GetComponent<InputField>()) return f->GetText();
    if (Text* t = go->GetComponent<Text>()) return t->GetText();
    ADD_FAILURE() << path << " has no text";
    return "";
}

std::vector<std::string> Ui::ShowingDialogs() {
    std::vector<std::string> out;
    GameObject* root = tw->FindIncludingInactive("DialogRoot");
    if (!root || !root->ActiveInHierarchy()) return out;
    for (Transform* t : root->GetTransform().Children()) {
        GameObject& d = t->GetGameObject();
        if (!d.ActiveInHierarchy()) continue;
        Transform* main = nullptr;
        // The first "Main" among the dialog's descendants.
        std::vector<Transform*> stack(d.GetTransform().Children().rbegin(), d.GetTransform().Children().rend());
        // A depth-first walk in sibling order: children go on the stack in reverse, so the first
        // one is popped first. A "Main" nested under the first child is found before a "Main" that
        // is the second child.
        while (!stack.empty() && !main) {
            Transform* c = stack.back();
            stack.pop_back();
            if (c->GetGameObject().Name() == "Main") main = c;
            else
                for (auto it = c->Children().rbegin(); it != c->Children().rend(); ++it) stack.push_back(*it);
        }
        // A dialog without a "Main" counts as showing by its own active state alone.
        if (!main || main->GetGameObject().ActiveInHierarchy()) out.push_back(d.Name());
    }
    return out;
}

const std::vector<AudioRecord>& Ui::AudioLog() { return tw->Service<AudioRecorder>().Records(); }
const std::vector<AnimationRecord>& Ui::AnimationLog() { return tw->Service<AnimationRecorder>().Records(); }
std::vector<std::string> Ui::AnimationCalls(const std::string& objectPath) {
    return tw->Service<AnimationRecorder>().Summary(objectPath);
}

GameObject* Ui::MakeCanvas(const std::string& name, int sortingOrder) {
    World::Scope s(tw.W());
    GameObject* go = tw->CreateObject(name);
    Canvas* c = go->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    return go;
}

GameObject* Ui::MakeWidget(GameObject* parent, const std::string& name, Vec2 size, Vec2 position) {
    World::Scope s(tw.W());
    GameObject* go = tw->CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    RectTransform& rt = RectOf(*go);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return go;
}

Button* Ui::MakeButton(GameObject* parent, const std::string& name, Vec2 size, Vec2 position, int* clicks) {
    GameObject* go = MakeWidget(parent, name, size, position);
    // The scope inside MakeWidget ended when it returned, so the world is made current again for
    // adding the components.
    World::Scope s(tw.W());
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    // The listener keeps the bare pointer, so the counter must live as long as the button can be
    // clicked.
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

}  // namespace vtest
