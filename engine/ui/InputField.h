#pragma once
// Text entry: tapped to focus, fed by the text typed through Input while it is selected.
// Characters are checked against the content type and the character limit (counted in
// characters, not bytes); Return ends a single-line edit, Escape ends it restoring the text the
// edit began with, and a tap elsewhere ends it too. Each end raises onEndEdit once.
#include <string>

#include "engine/ui/Selectable.h"

namespace engine {

class Text;

class InputField : public Selectable {
    VEX_COMPONENT(InputField, Selectable)
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // 0: no limit
    bool readOnly = false;
    std::string asteriskChar = "*";
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& GetText() const { return text; }
    // Checked against the content type and the limit like typed text.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Number of characters (UTF-8 code points).
    static size_t Length(const std::string& s);

    unsigned PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick | kUpdateSelected; }
    void OnPointerClick(const PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnEnable() override;

private:
    // Appends one character when the content type and limit allow it.
    bool Append(std::string& into, const std::string& ch) const;
    std::string Clean(const std::string& value) const;
    void Changed(const std::string& value, bool notify);
    void EndEdit(bool restore);
    void UpdateLabel();
    // A bar after the text while the field has the focus ("Caret" under the text's object).
    void UpdateCaret();
    Ref<GameObject> caret;

    std::string text;
    std::string textAtStart;
    bool focused = false;
};

}  // namespace engine
