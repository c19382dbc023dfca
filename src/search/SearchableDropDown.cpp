// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchableDropDown.h"

#include "platform/core/Log.h"
#include "platform/core/Trim.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/RichTextLabel.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TextLabel.h"
#include "platform/text/Casing.h"

#include <algorithm>

namespace lumora {

using engine::Object;

namespace {

constexpr double check_delay_seconds = 1;
constexpr char const* check_routine = "CheckIfValidInput";

// The first component of a kind on an active object, the object itself first, then its
// descendants in tree order.
template<typename T>
T* first_active_in(Object& root)
{
    // An inactive object ends the search of its whole branch, so a widget below it is not found.
    if (!root.active())
        return nullptr;
    if (T* found = root.get<T>())
        return found;
    for (Object* child : root.children()) {
        if (T* found = first_active_in<T>(*child))
            return found;
    }
    return nullptr;
}

// The objects shown at and below the root, counted within the root's own subtree: the list's
// options count whether or not the list itself is open, so the arrow can open a closed list.
int count_shown_below(Object const& root)
{
    // A hidden object takes its whole subtree out of the count. Descendants count one by one, so a
    // shown option with one shown label adds two.
    if (!root.shown())
        return 0;
    int n = 1;
    for (Object* child : root.children())
        n += count_shown_below(*child);
    return n;
}

// The rich text label among an object's children (or on the object itself).
engine::RichTextLabel* rich_label_in(Object& root)
{
    if (auto* label = root.get<engine::RichTextLabel>())
        return label;
    for (Object* child : root.children()) {
        if (auto* label = rich_label_in(*child))
            return label;
    }
    return nullptr;
}

// Sets an object's height and keeps its top edge where it is: the top is fixed by the upper anchor
// and offset alone, so the lower anchor joins the upper one and the offsets carry the height.
void set_height_keeping_top(Object& object, float height)
{
    // With both anchors at the same y the height is offset_max.y minus offset_min.y: an upper
    // offset of -10 and a height of 100 give a lower offset of -110.
    engine::RectSpec& spec = object.layout;
    spec.anchor_min.y = spec.anchor_max.y;
    spec.offset_min.y = spec.offset_max.y - height;
}

}

std::vector<std::string> const& SearchableDropDown::avlOptions() const
{
    // The owner's handle is tested before m_options is followed, because the plain pointer would
    // dangle once the owner and its list are gone.
    static std::vector<std::string> const none;
    return m_options && m_options_owner ? *m_options : none;
}

void SearchableDropDown::set_avlOptions(engine::Component const& owner, std::vector<std::string> const& options)
{
    m_options_owner = engine::Handle<engine::Component const>(&owner);
    m_options = &options;
}

void SearchableDropDown::on_load() { Init(); }

void SearchableDropDown::on_frame()
{
    if (isContentHidden) {
        set_highlight(nullptr);
        return;
    }
    engine::Input& input = engine().input();
    int const steps = input.presses(engine::Key::Down) - input.presses(engine::Key::Up);
    if (steps == 0)
        return;
    std::vector<Object*> options = shown_options();
    if (options.empty())
        return;
    auto at = std::find(options.begin(), options.end(), m_highlight.get());
    int index = at == options.end() ? (steps > 0 ? -1 : static_cast<int>(options.size()))
                                    : static_cast<int>(at - options.begin());
    index = std::clamp(index + steps, 0, static_cast<int>(options.size()) - 1);
    set_highlight(options[static_cast<std::size_t>(index)]);
    // The highlighted option is kept in view (screen space is y up; the offset grows downwards).
    if (scrollRect && scrollRectTrans) {
        engine::Rect const list = scrollRectTrans->rect();
        engine::Rect const item = options[static_cast<std::size_t>(index)]->rect();
        if (item.y < list.y)
            scrollRect->set_offset(scrollRect->offset() + (list.y - item.y));
        else if (item.y + item.h > list.y + list.h)
            scrollRect->set_offset(scrollRect->offset() - ((item.y + item.h) - (list.y + list.h)));
    }
}

std::string SearchableDropDown::highlighted() const
{
    Object const* option = m_highlight.get();
    return !isContentHidden && option && option->active() ? option->name : std::string();
}

std::vector<Object*> SearchableDropDown::shown_options() const
{
    std::vector<Object*> options;
    for (auto const& button : initializedButtons) {
        if (button && button->object().shown())
            options.push_back(&button->object());
    }
    return options;
}

void SearchableDropDown::set_highlight(Object* option)
{
    if (m_highlight.get() == option)
        return;
    if (Object* old = m_highlight.get()) {
        if (auto* image = old->get<engine::ImageView>())
            image->color = m_option_color;
    }
    m_highlight = engine::Handle<Object>(option);
    if (option) {
        if (auto* image = option->get<engine::ImageView>()) {
            m_option_color = image->color;
            image->color = highlightColor;
        }
    }
}

void SearchableDropDown::Init()
{
    // The lookups take the first active match in tree order, so the arrow must come before any
    // other active button. They run before AddItemToScrollRect, which adds more buttons and hides
    // the list at its end.
    ddButton = first_active_in<engine::Button>(object());
    inputField = first_active_in<engine::InputField>(object());
    scrollRect = first_active_in<engine::ScrollView>(object());
    if (scrollRect) {
        scrollRectTrans = &scrollRect->object();
        content = scrollRect->content;
    }
    if (blockerButton)
        blockerButton->object().hide();

    // The callbacks hold a handle instead of the bare pointer, so one that fires after the
    // drop-down is gone does nothing.
    engine::Handle<SearchableDropDown> self(this);
    if (blockerButton)
        blockerButton->on_click([self] {
            if (self)
                self->OnBlockerButtClick();
        });
    if (ddButton)
        ddButton->on_click([self] {
            if (self)
                self->OnDDButtonClick();
        });
    if (inputField) {
        inputField->on_value_changed([self](std::string const& text) {
            if (self)
                self->OnInputvalueChange(text);
        });
        inputField->on_end_edit([self](std::string const& text) {
            if (self)
                self->OnEndEditing(text);
        });
    }
    AddItemToScrollRect(avlOptions());
}

void SearchableDropDown::AddItemToScrollRect(std::vector<std::string> const& options)
{
    if (!buttonsTemplate || !content)
        return;
    engine::Handle<SearchableDropDown> self(this);
    for (std::string const& option : options) {
        // The template with its widgets; tap handlers are not copied: each option wires its own.
        Object& item = buttonsTemplate->copy_to(*content);
        if (auto* label = rich_label_in(item))
            label->set_text(option);
        item.name = option;
        item.show();
        auto* button = item.get<engine::Button>();
        if (!button)
            button = &item.add<engine::Button>();
        engine::Handle<Object> target(item);
        button->on_click([self, target] {
            if (self && target)
                self->OnItemSelected(*target);
        });
        initializedButtons.emplace_back(button);
    }
    ResizeScrollRect();
    if (scrollRectTrans)
        scrollRectTrans->hide();
}

void SearchableDropDown::ResizeScrollRect()
{
    if (!content || !scrollRectTrans)
        return;
    // Layout runs first so that the height read below reflects the options just added, shown or
    // hidden. With the default maximum of 180, a content height of 100 gives a list of 105 and one
    // of 400 gives 180.
    scene().update_layout();
    float const h = content->placement().layout_rect.h;
    float const max = static_cast<float>(maxScrollRectSize);
    set_height_keeping_top(*scrollRectTrans, h > max ? max : h + 5);
}

void SearchableDropDown::OnInputvalueChange(std::string const& arg0)
{
    if (arg0.empty())
        m_searched.clear();
    // Text that equals an option exactly, case included, leaves the list as it is.
    if (is_option(arg0))
        return;
    FilterDropdown(arg0);
}

void SearchableDropDown::FilterDropdown(std::string const& input)
{
    set_highlight(nullptr);
    if (input.empty()) {
        show_all_buttons();
        ResizeScrollRect();
        // Closed as a whole (the list, its blocker and the arrow), so no hidden blocker is left
        // catching the next tap.
        SetScrollActive(false);
        return;
    }
    std::string const wanted = text::to_lower(input);
    bool any = false;
    for (auto const& button : initializedButtons) {
        if (!button)
            continue;
        Object& item = button->object();
        bool const match = text::to_lower(item.name).find(wanted) != std::string::npos;
        item.set_shown(match);
        any = any || match;
    }
    SetScrollActive(any);
    ResizeScrollRect();
}

void SearchableDropDown::SetScrollActive(bool status)
{
    if (scrollRectTrans)
        scrollRectTrans->set_shown(status);
    if (blockerButton)
        blockerButton->object().set_shown(status);
    isContentHidden = !status;
    if (ddButton)
        ddButton->object().set_scale(status ? engine::Vec3 { 1, -1, 1 } : engine::Vec3 { 1, 1, 1 });
}

float SearchableDropDown::GetActiveButtons() const
{
    if (!content || !buttonsTemplate)
        return 0;
    // Equal vertical anchors make the height the plain difference of the offsets, for example 40
    // for offsets 0 and -40. Stretched anchors make it depend on the parent, so the laid-out
    // rectangle is used.
    engine::RectSpec const& spec = buttonsTemplate->layout;
    float const template_height = spec.anchor_min.y == spec.anchor_max.y ? spec.offset_max.y - spec.offset_min.y
                                                                         : buttonsTemplate->placement().layout_rect.h;
    return static_cast<float>(count_shown_below(*content)) * template_height;
}

void SearchableDropDown::OnDDButtonClick()
{
    if (GetActiveButtons() > 0) {
        ResizeScrollRect();
        // isContentHidden still holds the state before the tap, so passing it on as the new status
        // toggles the list.
        SetScrollActive(isContentHidden);
    }
}

void SearchableDropDown::ForgetSearched()
{
    if (m_searched.empty())
        return;
    // Compared before m_searched is cleared. A field the user has changed since the search keeps
    // its text.
    bool const still_shown = GetValue() == m_searched;
    m_searched.clear();
    if (still_shown)
        set_field_text("");
}

void SearchableDropDown::OnBlockerButtClick() { SetScrollActive(false); }

void SearchableDropDown::CloseList() { SetScrollActive(false); }

void SearchableDropDown::ShowSearched(std::string const& keyword)
{
    // A check still pending for older text could empty the field after the keyword is set, so it
    // is stopped first. Closing the list comes last, so it ends closed even if the new text has
    // filtered it open.
    stop_routines(check_routine);
    m_searched = keyword;
    set_field_text(keyword);
    SetScrollActive(false);
}

void SearchableDropDown::OnItemSelected(Object& obj)
{
    std::string const chosen = obj.name;
    set_field_text(chosen);
    show_all_buttons();
    // Marked as open so that the arrow's toggle on the next line acts as a close.
    isContentHidden = false;
    OnDDButtonClick();
    // Checks pending for what was typed before the tap would judge the old text, and a half-typed
    // word would empty the field, so they are dropped before the chosen option gets its own check.
    stop_all_routines();
    start_routine(check_routine, CheckIfValidInput(chosen));
    // The tap on the option ended the edit; the field takes the focus back, so Enter searches the
    // chosen keyword at once.
    if (inputField && inputField->object().active())
        inputField->focus();
}

void SearchableDropDown::OnEndEditing(std::string const& arg)
{
    if (arg.empty()) {
        log_line("no value entered ");
        return;
    }
    // Spaces typed around a keyword are not part of it.
    std::string const trimmed(trim(arg));
    if (trimmed != arg)
        set_field_text(trimmed);
    start_routine(check_routine, CheckIfValidInput(trimmed));
}

// The argument is taken by value because the routine outlives the call that started it, and a
// reference could dangle across the wait.
engine::Routine SearchableDropDown::CheckIfValidInput(std::string arg)
{
    co_await engine::wait_seconds(check_delay_seconds);
    // With "Dark Knight" among the options, an edit ended as "dark knight" is no exact match and
    // is cleared, unless it is the keyword searched and the field still shows it.
    if (!is_option(arg) && !(arg == m_searched && GetValue() == m_searched))
        set_field_text("");
    if (!OnValueChangedEvt.empty()) {
        // The value is read after the clearing, so handlers get an empty string for a refused
        // entry. They run from a copy of the vector, so a handler may add or remove handlers
        // without upsetting the loop.
        std::string const value = GetValue();
        for (auto const& handler : std::vector(OnValueChangedEvt))
            handler(value);
    }
}

void SearchableDropDown::TumunuAc()
{
    // Opened as the arrow opens it (blocker and turned arrow included), so one tap on the arrow, or
    // one beside the list, closes it again.
    if (!GetValue().empty() || !scrollRectTrans)
        return;
    show_all_buttons();
    ResizeScrollRect();
    SetScrollActive(true);
}

std::string SearchableDropDown::GetValue() const { return inputField ? inputField->text() : std::string(); }

void SearchableDropDown::ResetDropDown() { set_field_text(""); }

bool SearchableDropDown::is_option(std::string const& text) const
{
    auto const& options = avlOptions();
    return std::find(options.begin(), options.end(), text) != options.end();
}

void SearchableDropDown::show_all_buttons()
{
    for (auto const& button : initializedButtons) {
        if (button)
            button->object().show();
    }
}

void SearchableDropDown::set_field_text(std::string text)
{
    if (inputField)
        inputField->set_text(std::move(text));
}

}
