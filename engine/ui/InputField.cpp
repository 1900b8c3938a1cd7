/*
 * Edits a string from the characters typed each frame and mirrors it into a label, a placeholder
 * and a caret. Typed and assigned text both pass through Append, which filters one character at a
 * time, and then through Changed, which stores the text, refreshes the label and raises the event.
 * Focus begins in OnSelect, which saves the text for a later restore, and ends in EndEdit,
 * whichever way the edit finishes.
 */
#include "engine/ui/InputField.h"

#include <cctype>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Splits UTF-8 text into characters (malformed bytes stand alone).
std::vector<std::string> Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three.
        // A sequence cut off by the end of the string falls back to one byte, which keeps substr
        // and the index in step.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool IsDigit(const std::string& ch) { return ch.size() == 1 && std::isdigit(static_cast<unsigned char>(ch[0])); }
bool IsAsciiLetter(const std::string& ch) { return ch.size() == 1 && std::isalpha(static_cast<unsigned char>(ch[0])); }
}  // namespace

size_t InputField::Length(const std::string& s) { return Chars(s).size(); }

// Judges ch against what into already holds, so the result depends on order and callers must feed
// characters from left to right. A refused character leaves into unchanged.
bool InputField::Append(std::string& into, const std::string& ch) const {
    if (ch.empty()) return false;
    if (characterLimit > 0 && Length(into) >= size_t(characterLimit)) return false;
    bool newline = ch == "\n" || ch == "\r";
    if (newline && lineType != LineType::MultiLineNewline) return false;
    if (!newline && ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20 && ch[0] != '\t') return false;
    char last = into.empty() ? '\0' : into.back();
    std::string c = ch;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password: break;
        case ContentType::Pin:
            if (!IsDigit(c)) return false;
            break;
        case ContentType::IntegerNumber:
            if (!IsDigit(c) && !(c == "-" && into.empty())) return false;
            break;
        case ContentType::DecimalNumber:
            if (IsDigit(c)) break;
            if (c == "-" && into.empty()) break;
            // Either separator is accepted, but one in total: "1,2.3" becomes "1,23".
            if ((c == "." || c == ",") && into.find_first_of(".,") == std::string::npos) break;
            return false;
        case ContentType::Alphanumeric:
            if (!IsDigit(c) && !IsAsciiLetter(c)) return false;
            break;
        case ContentType::Name: {
            // Characters of several bytes count as letters and keep their case; ASCII letters are
            // recased by position, so "mARY ann" becomes "Mary Ann".
            bool letter = IsAsciiLetter(c) || c.size() > 1;
            if (letter) {
                if (c.size() == 1) {
                    bool wordStart = into.empty() || last == ' ';
                    c[0] = char(wordStart ? std::toupper(static_cast<unsigned char>(c[0])) : std::tolower(static_cast<unsigned char>(c[0])));
                }
            } else if (c == " ") {
                if (into.empty() || last == ' ') return false;
            } else if (c == "'") {
                if (into.empty() || last == '\'' || last == ' ') return false;
            } else {
                return false;
            }
            break;
        }
        case ContentType::EmailAddress: {
            static constexpr std::string_view allowed = "!#$%&'*+-/=?^_`{|}~";
            if (IsDigit(c) || IsAsciiLetter(c)) break;
            if (c == "@" && into.find('@') == std::string::npos) break;
            // A dot can't come first or follow another dot: ".a..b" becomes "a.b".
            if (c == "." && !into.empty() && last != '.') break;
            if (c.size() == 1 && allowed.find(c[0]) != std::string_view::npos) break;
            return false;
        }
    }
    into += c;
    return true;
}

std::string InputField::Clean(const std::string& value) const {
    std::string out;
    for (auto& ch : Chars(value)) Append(out, ch);
    return out;
}

void InputField::Changed(const std::string& value, bool notify) {
    // Equal text stops here, so assigning the current value raises no event. Otherwise the label
    // is refreshed before listeners run, and they see it up to date.
    if (value == text) return;
    text = value;
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text);
}

void InputField::SetText(const std::string& value) { Changed(Clean(value), true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Changed(Clean(value), false); }

void InputField::UpdateLabel() {
    if (Text* t = textComponent.Get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            std::string stars;
            // One mask per character, not per byte: a two-byte letter followed by a digit shows
            // two masks.
            for (size_t i = 0, n = Length(text); i < n; ++i) stars += asteriskChar;
            t->SetText(stars);
        } else {
            t->SetText(text);
        }
    }
    if (Graphic* p = placeholder.Get()) p->crossFadeAlpha = text.empty() ? 1.0f : 0.0f;
    // Must follow the label's SetText, because the caret copies the label's shown text, masks
    // included.
    UpdateCaret();
}

void InputField::UpdateCaret() {
    Text* label = textComponent.Get();
    if (!focused || !label) {
        if (GameObject* c = caret.Get()) c->SetActive(false);
        return;
    }
    GameObject* c = caret.Get();
    // The caret object is made on first focus and then kept, being switched on and off. It is made
    // again if it has been destroyed.
    if (!c) {
        c = GetWorld().CreateObject("Caret", &label->GetTransform());
        RectOf(*c).Stretch();
        Text* t = c->AddComponent<Text>();
        t->raycastTarget = false;
        caret = c;
    }
    c->SetActive(true);
    // The shown text again, invisible, then the bar: the bar lands right after the last
    // character with the label's own font, size and alignment.
    Text* t = c->GetComponent<Text>();
    t->fontSize = label->fontSize;
    t->alignment = label->alignment;
    t->fontStyle = label->fontStyle;
    t->font = label->font;
    t->richText = true;
    t->SetColor(label->GetColor());
    t->SetText("<color=#00000000>" + label->PlainText() + "</color>|");
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || readOnly) return;
    UiSystem& ui = GetWorld().Service<UiSystem>();
    // Selecting the object is the usual way to focus. If it is selected already, OnSelect is
    // called directly to start the edit.
    if (ui.Selected() != &GetGameObject()) ui.SetSelected(&GetGameObject());
    else OnSelect();
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect() {
    // The focused test also keeps a second call from overwriting textAtStart in the middle of an
    // edit.
    if (focused || !IsInteractable() || readOnly) return;
    focused = true;
    textAtStart = text;
    UpdateCaret();
}

void InputField::OnDeselect() { EndEdit(false); }

void InputField::EndEdit(bool restore) {
    if (!focused) return;
    // Cleared before any event or selection change: deselecting below can lead back here through
    // OnDeselect, and the test above then returns, so onEndEdit is raised once.
    focused = false;
    UpdateCaret();
    if (restore) Changed(textAtStart, true);
    onEndEdit.Invoke(text);
    UiSystem& ui = GetWorld().Service<UiSystem>();
    // The selection is dropped only while it is still this object, so one that has moved to
    // another widget is kept.
    if (ui.Selected() == &GetGameObject()) ui.SetSelected(nullptr);
}

void InputField::OnUpdateSelected() {
    if (!focused) return;
    Input& in = GetWorld().Service<Input>();
    // The frame's input is gathered in a copy, so several characters typed in one frame raise a
    // single onValueChanged.
    std::string value = text;
    bool submit = false;
    for (auto& ch : Chars(in.InputString())) {
        if (ch == "\b") {
            auto cs = Chars(value);
            if (!cs.empty()) value.resize(value.size() - cs.back().size());
        } else if ((ch == "\n" || ch == "\r") && lineType != LineType::MultiLineNewline) {
            submit = true;
            // Characters after the Return are dropped: "ab\ncd" adds "ab" and ends the edit. The
            // end waits until Changed has stored "ab", so onEndEdit receives it.
            break;
        } else {
            Append(value, ch);
        }
    }
    if (in.GetKeyDown("Backspace")) {
        auto cs = Chars(value);
        if (!cs.empty()) value.resize(value.size() - cs.back().size());
    }
    // A value listener may destroy this field; the reference shows that before any member is
    // touched again.
    Ref<InputField> self(this);
    Changed(value, true);
    if (!self) return;
    // Tested before submit, so Escape wins when both arrive in the same frame.
    if (in.GetKeyDown("Escape")) {
        EndEdit(true);
        return;
    }
    if (submit || ((in.GetKeyDown("Return") || in.GetKeyDown("KeypadEnter")) && lineType != LineType::MultiLineNewline)) EndEdit(false);
}

}  // namespace engine
