// Widgets driven as a player would: scroll views, input fields, toggles, sliders, drop-downs;
// and what the renderer reads: text runs, meshes and immediate-mode commands.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// Each test gets a fresh world and canvas. The members build in declaration order, and that order
// matters: ui is made from tw, and canvas is made through ui. Screen points in these tests have y
// pointing up, with the canvas centre at {960, 540}. A widget placed at {0, -300} is therefore
// tapped at y 240.
struct Screen3 : ::testing::Test {
    vtest::TestWorld tw;
    vtest::Ui ui{tw};
    GameObject* canvas = ui.MakeCanvas("Canvas");
};

TEST_F(Screen3, ScrollInertiaSettlesInsideTheContent) {
    auto s = tw.Use();
    GameObject* view = ui.MakeWidget(canvas, "Scroll View", {400, 200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    GameObject* content = ui.MakeWidget(view, "Content", {2000, 200});
    RectTransform& cr = RectOf(*content);
    // With pivot and anchors at the left middle, the anchored x is the distance from the view's
    // left edge to the content's left edge. The content is 2000 wide in a 400 wide view, so x runs
    // from 0 at the start to 400 - 2000 = -1600 at the end.
    cr.SetPivot({0, 0.5f});
    cr.SetAnchors({0, 0.5f}, {0, 0.5f});
    cr.SetAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &cr;
    scroll->vertical = false;
    tw.Step();
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-5);

    // A quick fling to the left: 300 pixels in three frames.
    ui.Drag({1100, 540}, {800, 540}, 3);
    // Moving left lowers x, so a leftward fling has a negative velocity. It is read straight after
    // the release, before inertia has had time to wear it down.
    EXPECT_LT(scroll->Velocity().x, -1000.0f);
    float released = cr.AnchoredPosition().x;
    tw.StepSeconds(0.5f);
    // No pointer is down here, so the further 100 pixels can only come from inertia.
    EXPECT_LT(cr.AnchoredPosition().x, released - 100) << "keeps gliding";
    ASSERT_TRUE(tw.RunUntil([&] { return scroll->Velocity() == Vec2(0, 0); }, 600));
    float x = cr.AnchoredPosition().x;
    tw.StepSeconds(1);
    // The comparison is exact on purpose: once the velocity is exactly zero, nothing may move the
    // content, not even by a rounding error.
    EXPECT_EQ(cr.AnchoredPosition().x, x) << "settled";
    EXPECT_GE(x, -1600.0f);
    EXPECT_LE(x, 0.0f);

    // Dragged past the start, it springs back to the edge.
    scroll->SetHorizontalNormalizedPosition(0);
    ui.Drag({900, 540}, {1200, 540}, 3);
    EXPECT_GT(cr.AnchoredPosition().x, 0.0f);
    // The pointer travels 300 pixels to the right while the content already sits at its start. The
    // elastic pull lets it follow only part of the way, so x ends between 0 and 300.
    EXPECT_LT(cr.AnchoredPosition().x, 300.0f) << "rubber band";
    // Zero velocity alone would not prove that the content is back at the edge, so the wait also
    // asks for a position within 0.01 of 0.
    ASSERT_TRUE(tw.RunUntil([&] { return scroll->Velocity() == Vec2(0, 0) && std::fabs(cr.AnchoredPosition().x) < 0.01f; }, 600));

    // Clamped content never leaves its bounds.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(cr.AnchoredPosition().x, -1600, 1e-3);
    // The drag starts inside the view, which spans x 760 to 1160, and pulls 500 pixels further
    // left from the far end. Clamped movement allows no overshoot, so x is still -1600 afterwards.
    ui.Drag({800, 540}, {300, 540}, 2);
    tw.StepSeconds(1);
    EXPECT_NEAR(cr.AnchoredPosition().x, -1600, 1e-3);
}

TEST_F(Screen3, AFocusedFieldShowsACaretAfterItsText) {
    auto s = tw.Use();
    GameObject* go = ui.MakeWidget(canvas, "NameField", {400, 80});
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    GameObject* label = ui.MakeWidget(go, "Text", {400, 80});
    field->textComponent = label->AddComponent<Text>();
    field->textComponent->fontSize = 32;
    field->textComponent->SetColor(Color(0.1f, 0.1f, 0.1f, 1));
    // The caret object does not exist until the field is first activated, so a field that was
    // never focused has no extra child.
    EXPECT_EQ(ui.Find("Canvas/NameField/Text/Caret"), nullptr);

    field->ActivateInputField();
    tw.Step();
    GameObject* caret = ui.Find("Canvas/NameField/Text/Caret");
    ASSERT_NE(caret, nullptr) << "an empty focused field shows where typing goes";
    Text* bar = caret->GetComponent<Text>();
    EXPECT_EQ(bar->PlainText(), "|");
    // The bar takes its size and colour from the field's text component. Both were set before
    // activation, so the caret has them to copy.
    EXPECT_EQ(bar->fontSize, 32);
    EXPECT_EQ(bar->GetColor(), Color(0.1f, 0.1f, 0.1f, 1));

    tw->Service<Input>().TypeText("Mai");
    tw.Step(2);
    EXPECT_EQ(field->GetText(), "Mai");
    // The caret's own string repeats the typed text and puts the bar after it.
    EXPECT_EQ(bar->PlainText(), "Mai|") << "the bar follows the text";
    // The label's string stays free of the bar, because the caret is a separate Text below it.
    // Code that reads the label never sees the "|".
    EXPECT_EQ(ui.ReadText("Canvas/NameField/Text"), "Mai");

    field->DeactivateInputField();
    // Ending the edit hides the caret at once, without a step. The object is switched off and not
    // destroyed, so this pointer can still be used.
    EXPECT_FALSE(caret->ActiveSelf());
}

TEST_F(Screen3, InputFieldLimitsAndContentTypes) {
    auto s = tw.Use();
    GameObject* go = ui.MakeWidget(canvas, "NameField", {400, 80});
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    GameObject* label = ui.MakeWidget(go, "Text", {400, 80});
    field->textComponent = label->AddComponent<Text>();
    field->characterLimit = 5;
    std::vector<std::string> ends, changes;
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });

    ASSERT_TRUE(ui.TypeInto("Canvas/NameField", "Ngọc Anh"));
    // The limit counts characters: "ọ" is one character but three bytes in UTF-8, so "Ngọc " with
    // its space is five characters in seven bytes. A byte limit would cut the word before its "c".
    EXPECT_EQ(field->GetText(), "Ngọc ") << "five characters, not five bytes";
    // TypeInto also ends the edit, which is why exactly one end event arrives and the field has
    // lost focus by the next check. The event carries the text after the limit was applied.
    EXPECT_EQ(ends, std::vector<std::string>{"Ngọc "});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ui.ReadText("Canvas/NameField"), "Ngọc ");

    // Each row gives a content type, the raw text and what the filter leaves. For an integer only
    // a leading minus survives, so "-12a-3" loses the letter and the second minus. A decimal keeps
    // its first point only. A name gets capitals at word starts, lower case elsewhere and single
    // spaces, and the letter after the apostrophe stays small. An address loses the repeated dot,
    // the second @ and the space.
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* expected;
    } cases[] = {
        {InputField::ContentType::IntegerNumber, "-12a-3", "-123"},
        {InputField::ContentType::DecimalNumber, "1.5.2x", "1.52"},
        {InputField::ContentType::Alphanumeric, "ab_c 9!", "abc9"},
        {InputField::ContentType::Pin, "12ab34", "1234"},
        {InputField::ContentType::Name, "jOHN  o'neil", "John O'neil"},
        {InputField::ContentType::EmailAddress, "a..b@@c d", "a.b@cd"},
        {InputField::ContentType::Standard, "line\nbreak", "linebreak"},
    };
    // Zero means no limit; with the earlier limit of 5, "John O'neil" could not come through
    // whole.
    field->characterLimit = 0;
    for (auto& c : cases) {
        field->contentType = c.type;
        // Text set from code passes through the same filter as typed text, so the rows need no
        // focus and no frames.
        field->SetText(c.typed);
        EXPECT_EQ(field->GetText(), c.expected) << c.typed;
    }
    field->contentType = InputField::ContentType::Password;
    field->SetText("abc");
    // Masking happens only in the label, with one star for each character.
    EXPECT_EQ(label->GetComponent<Text>()->GetText(), "***");

    // Escape ends the edit and restores the text it began with; backspace removes a character.
    field->contentType = InputField::ContentType::Standard;
    field->SetText("keep");
    ui.Tap(ui.CenterOf("Canvas/NameField"));
    // Typing goes on at the end of the existing text: "keep" becomes "keepxx", and the backspace
    // leaves "keepx".
    tw->Service<Input>().TypeText("xx\b");
    tw.Step();
    EXPECT_EQ(field->GetText(), "keepx");
    tw->Service<Input>().KeyDown("Escape");
    tw.Step();
    EXPECT_EQ(field->GetText(), "keep");
    // Cancelling still raises the end event, and it carries the restored text, not the abandoned
    // "keepx".
    EXPECT_EQ(ends.back(), "keep");
    // A tap elsewhere ends an edit too.
    ui.Tap(ui.CenterOf("Canvas/NameField"));
    EXPECT_TRUE(field->IsFocused());
    ui.Tap({10, 10});
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(Screen3, TogglesInAGroupAndSliders) {
    auto s = tw.Use();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = ui.MakeWidget(canvas, "Toggle" + std::to_string(i), {100, 100}, {-300.0f + 200 * i, 300});
        g->AddComponent<Image>();
        auto* t = g->AddComponent<Toggle>();
        // The start state is set before the toggle joins the group and before any listener is
        // attached, so events is still empty when the first press comes.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        // The index is captured by value because the loop variable is gone by the time a press
        // calls the listener.
        t->onValueChanged.AddListener([&events, i](bool on) { events.push_back(std::to_string(i) + (on ? " on" : " off")); });
        toggles.push_back(t);
    }
    ui.PressButton("Canvas/Toggle2");
    // The group switches the old toggle off before the new one reports on, and listeners can rely
    // on that order.
    EXPECT_EQ(events, (std::vector<std::string>{"0 off", "2 on"}));
    ui.PressButton("Canvas/Toggle2");
    EXPECT_TRUE(toggles[2]->IsOn()) << "a group without switch-off keeps one on";
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});

    GameObject* sg = ui.MakeWidget(canvas, "Volume", {400, 40}, {0, -300});
    sg->AddComponent<Image>();
    auto* slider = sg->AddComponent<Slider>();
    // The fill has no size of its own; the slider stretches it through its anchors.
    GameObject* fill = ui.MakeWidget(sg, "Fill", {0, 0});
    slider->fillRect = &RectOf(*fill);
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    float last = -1;
    slider->onValueChanged.AddListener([&](float v) { last = v; });
    // The slider spans x 760 to 1160, so a tap at 1060 lies 300 of 400 pixels along, and 0.75 of
    // the maximum 10 is 7.5.
    ui.Tap({960 + 100, 240});  // three quarters along
    EXPECT_EQ(slider->Value(), 8.0f) << "7.5 rounds to even";
    EXPECT_EQ(last, 8.0f);
    // The fill follows the rounded value, 8 of 10, and not the tapped position of 0.75.
    EXPECT_NEAR(RectOf(*fill).AnchorMax().x, 0.8f, 1e-6);
    slider->SetValue(25);
    EXPECT_EQ(slider->Value(), 10.0f);
}

TEST_F(Screen3, DropdownOpensAListAndChoosesAnOption) {
    auto s = tw.Use();
    GameObject* go = ui.MakeWidget(canvas, "LanguageDropdown", {300, 60}, {0, 200});
    go->AddComponent<Image>();
    auto* dd = go->AddComponent<Dropdown>();
    GameObject* caption = ui.MakeWidget(go, "Label", {300, 60});
    dd->captionText = caption->AddComponent<Text>();
    // The label covers the whole dropdown, so it is taken out of hit testing and the press lands
    // on the dropdown's own image.
    caption->GetComponent<Text>()->raycastTarget = false;
    dd->AddOptions({"English", "Español", "Tiếng Việt"});
    int chosen = -1;
    dd->onValueChanged.AddListener([&](int v) { chosen = v; });
    EXPECT_EQ(ui.ReadText("Canvas/LanguageDropdown/Label"), "English");
    ui.PressButton("Canvas/LanguageDropdown");
    ASSERT_TRUE(dd->IsExpanded());
    // The open list hangs directly under the canvas, not under the dropdown. Row names hold the
    // zero-based index and the option text, so a renamed option changes this path.
    ASSERT_TRUE(ui.PressButton("Canvas/Dropdown List/Item 2: Tiếng Việt"));
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(ui.ReadText("Canvas/LanguageDropdown/Label"), "Tiếng Việt");
    EXPECT_EQ(ui.Find("Canvas/Dropdown List"), nullptr);
    // The blocker closes the list without choosing.
    ui.PressButton("Canvas/LanguageDropdown");
    ui.Tap({20, 20});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->Value(), 2);
    dd->SetValue(99);
    // Three options give the indices 0 to 2, so 99 is out of range and the value ends at 2.
    EXPECT_EQ(dd->Value(), 2);
}

// Light text on a dark row: the open list is readable whatever the screen's own colours.
TEST_F(Screen3, DropdownListRowsContrastWithTheirText) {
    auto s = tw.Use();
    GameObject* go = ui.MakeWidget(canvas, "LanguageDropdown", {300, 60}, {0, 200});
    go->AddComponent<Image>();
    auto* dd = go->AddComponent<Dropdown>();
    GameObject* caption = ui.MakeWidget(go, "Label", {300, 60});
    dd->captionText = caption->AddComponent<Text>();
    dd->captionText->fontSize = 30;
    dd->AddOptions({"English", "Français"});
    // The choice is made before the list opens, so row 1 is the chosen row when the colours are
    // compared below.
    dd->SetValue(1);
    ui.PressButton("Canvas/LanguageDropdown");
    ASSERT_TRUE(dd->IsExpanded());
    // The weights add up to 1, so black gives 0 and white gives 1. The difference below is signed:
    // it demands a label lighter than its row by more than half the range, and dark text on a
    // light row would fail.
    auto luminance = [](const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    for (const char* row : {"Canvas/Dropdown List/Item 0: English", "Canvas/Dropdown List/Item 1: Français"}) {
        GameObject* item = ui.Find(row);
        ASSERT_NE(item, nullptr) << row;
        const Color back = item->GetComponent<Image>()->GetColor();
        const Text* label = ui.Find(std::string(row) + "/Item Label")->GetComponent<Text>();
        EXPECT_GT(luminance(label->GetColor()) - luminance(back), 0.5f) << row;
        EXPECT_EQ(label->fontSize, 30) << "rows use the caption's size";
    }
    EXPECT_NE(ui.Find("Canvas/Dropdown List/Item 1: Français")->GetComponent<Image>()->GetColor(),
              ui.Find("Canvas/Dropdown List/Item 0: English")->GetComponent<Image>()->GetColor())
        << "the chosen row stands out";
}

TEST(Text, ColourMarkupSplitsIntoRuns) {
    vtest::TestWorld tw;
    auto* t = tw.Make("Feed")->AddComponent<Text>();
    t->SetColor(Color(1, 1, 1, 1));
    // The string yields five runs: red "Bot 1", plain " killed ", bold "you", the malformed tag
    // with the spaces around it, and "!" at size 40. As the bad opening tag is not accepted, its
    // closing tag stays as text too.
    t->SetText("<color=#FF0000FF>Bot 1</color> killed <b>you</b> <color=oops>x</color> <size=40>!</size>");
    auto spans = t->Spans();
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "Bot 1");
    EXPECT_EQ(spans[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[1].text, " killed ");
    EXPECT_EQ(spans[1].color, Color(1, 1, 1, 1));
    EXPECT_TRUE(spans[2].bold);
    EXPECT_EQ(spans[3].text, " <color=oops>x</color> ") << "malformed mark-up stays as written";
    EXPECT_EQ(spans[4].size, 40);
    EXPECT_EQ(t->PlainText(), "Bot 1 killed you <color=oops>x</color> !");
    t->richText = false;
    // With mark-up switched off, nothing is parsed and the tags count as plain text.
    EXPECT_EQ(t->PlainText(), t->GetText());
}

class Gradient : public MeshEffect {
    VEX_COMPONENT(Gradient, MeshEffect)
public:
    int rebuilds = 0;
    // Runs when the graphic on the same object rebuilds its mesh, and counts those rebuilds.
    // Positions are local to the widget, so y > 0 is the upper half: a 40 high title has corners
    // at y -20 and 20.
    void ModifyMesh(std::vector<UIVertex>& v) override {
        ++rebuilds;
        for (auto& x : v) x.color = x.position.y > 0 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1);
    }
};

TEST(Graphic, MeshEffectsRecolourOnRebuild) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    GameObject* canvas = ui.MakeCanvas("Canvas");
    GameObject* g = ui.MakeWidget(canvas, "Title", {100, 40});
    auto s = tw.Use();
    auto* img = g->AddComponent<Image>();
    img->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    auto* fx = g->AddComponent<Gradient>();
    const auto& mesh = img->Mesh();
    ASSERT_EQ(mesh.size(), 4u);
    EXPECT_EQ(mesh[0].color, Color(0, 0, 0, 1));  // lower left
    EXPECT_EQ(mesh[1].color, Color(1, 1, 1, 1));  // upper left
    img->Mesh();
    // The mesh is built on demand and then kept: two calls to Mesh gave one rebuild, and adding
    // the components gave none.
    EXPECT_EQ(fx->rebuilds, 1) << "nothing changed, no rebuild";
    img->type = Image::Type::Filled;
    img->SetFillAmount(-0.5f);
    // A negative fill is clamped to 0, and an image with no fill yields no vertices instead of a
    // quad of zero width.
    EXPECT_EQ(img->FillAmount(), 0.0f);
    EXPECT_TRUE(img->Mesh().empty());
    img->SetFillAmount(0.5f);
    EXPECT_FLOAT_EQ(img->Mesh()[2].position.x, 0.0f) << "half of the width from -50";
}

class Overlay : public GuiBehaviour {
    VEX_COMPONENT(Overlay, GuiBehaviour)
public:
    // Runs once in each frame while the component is enabled. The calls draw nothing themselves;
    // they add commands that the test reads back in call order.
    void OnGUI(Gui& gui) override {
        GuiStyle style;
        style.fontSize = 43;
        gui.Label(Rect(0, 1026, 1920, 21), "33.3 ms (30 fps)", style);
        gui.DrawTexture(Rect(1654, 10, 256, 256), "MiniMap", "MiniMapMaterial");
    }
};

TEST(Gui, OverlayCommandsAreRecordedEachFrame) {
    vtest::TestWorld tw;
    auto* o = tw.Make("FPSDisplay")->AddComponent<Overlay>();
    tw.Step(3);
    const auto& cmds = tw->Service<Gui>().Commands();
    // Three frames with two calls each still leave two commands, because every frame starts the
    // list anew.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].text, "33.3 ms (30 fps)");
    EXPECT_EQ(cmds[0].style.fontSize, 43);
    EXPECT_EQ(cmds[1].texture, "MiniMap");
    o->SetEnabled(false);
    // The old commands stay until the next frame clears the list, so a step is needed after
    // disabling.
    tw.Step();
    EXPECT_TRUE(tw->Service<Gui>().Commands().empty());
}

}  // namespace
