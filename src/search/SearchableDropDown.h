// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Component.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScrollView.h"

#include <functional>
#include <string>
#include <vector>

namespace lumora {

// The suggestion drop-down of the search field: one option button per keyword suggestion, made
// once from a template when the drop-down is first shown, narrowed to the options that contain
// what the user types. Choosing an option puts it into the field; a text that is not an option is
// cleared a second after its edit ends. It never starts a search (the controller does that).
//
// The option list is not copied: it is read through the component that owns it (the keyword
// index's suggestion list), and reads as empty once that component is gone.
class SearchableDropDown final : public engine::Component {
public:
    std::string_view class_name() const override { return "SearchableDropDown"; }

    // Set in the scene.
    engine::Handle<engine::Button> blockerButton;
    engine::Handle<engine::Object> buttonsTemplate;
    std::int32_t maxScrollRectSize = 180;
    // The option that Up and Down have moved to, drawn in this colour.
    engine::Color highlightColor { 74, 80, 104, 255 };

    // Found when the drop-down is first shown.
    engine::Handle<engine::Button> ddButton;
    engine::Handle<engine::InputField> inputField;
    engine::Handle<engine::ScrollView> scrollRect;
    engine::Handle<engine::Object> content;
    engine::Handle<engine::Object> scrollRectTrans;

    bool isContentHidden = true;
    std::vector<engine::Handle<engine::Button>> initializedButtons;
    // Raised with the field's text after an entry has been checked.
    std::vector<std::function<void(std::string const&)>> OnValueChangedEvt;

    std::vector<std::string> const& avlOptions() const;
    void set_avlOptions(engine::Component const& owner, std::vector<std::string> const& options);

    void on_load() override; // the first showing: Init
    // Up and Down move the highlight over the shown options while the list is open.
    void on_frame() override;
    // The keyword of the highlighted option, while the list is open; "" when none is.
    std::string highlighted() const;

    void TumunuAc();
    std::string GetValue() const;
    void ResetDropDown();
    void AddItemToScrollRect(std::vector<std::string> const& options);
    void FilterDropdown(std::string const& input);
    // Closes the list (with its blocker and the arrow), as a tap beside it does.
    void CloseList();
    // Puts a searched keyword into the field: no check still pending empties it, and the end of
    // the edit keeps it although it may not be written as an option is.
    void ShowSearched(std::string const& keyword);
    // Every picture is back: the field is emptied if it still names the keyword searched.
    void ForgetSearched();

private:
    void Init();
    void OnInputvalueChange(std::string const& arg0);
    void OnEndEditing(std::string const& arg);
    void OnDDButtonClick();
    void OnBlockerButtClick();
    void OnItemSelected(engine::Object& obj);

    void SetScrollActive(bool status);
    void ResizeScrollRect();
    float GetActiveButtons() const;
    engine::Routine CheckIfValidInput(std::string arg);

    bool is_option(std::string const& text) const;
    void show_all_buttons();
    void set_field_text(std::string text);
    std::vector<engine::Object*> shown_options() const;
    void set_highlight(engine::Object* option);

    // The keyword of the search whose results are shown (the end-of-edit check keeps it).
    std::string m_searched;
    engine::Handle<engine::Component const> m_options_owner;
    std::vector<std::string> const* m_options = nullptr;
    engine::Handle<engine::Object> m_highlight;
    engine::Color m_option_color {};
};

}
