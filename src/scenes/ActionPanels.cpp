// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The picture actions' panels and overlays: the wallpaper choice panel `wallpaperUI` with the crop
// view `KripilanResim`, the share-the-app and screen-capture buttons, and, over everything, the
// notice, the share sheet and the spinner that the desktop services drive. The viewer's action
// buttons (placed by the viewer's builder) are wired here.
#include "actions/CropView.h"
#include "actions/EachMonitorChoice.h"
#include "actions/NativeAndroidScreenshotSharing.h"
#include "actions/WallpaperPanel.h"
#include "app/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/overlays/OverlaySpinnerDialog.h"
#include "platform/services/share/SheetShareService.h"
#include "platform/store/Resources.h"
#include "scenes/CardGrowsWith.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

using Operation = void (GameManager::*)();

// Ties a button to a GameManager method that takes no arguments. The click holds a handle, not a
// reference, and looks the manager up each time, so a click after the manager is gone does
// nothing.
void wire(Button& control, GameManager& manager, Operation operation)
{
    control.on_click([m = Handle<GameManager>(&manager), operation] {
        if (auto* target = m.get())
            (target->*operation)();
    });
}

// The caption of a primary button stands out a little more.
void bold_caption(Button& control)
{
    if (auto* caption = caption_of(control))
        caption->bold = true;
}

// A sheet along the bottom: the width of a phone screen, centred on a wide one.
RectSpec bottom_sheet(bool portrait, float height)
{
    if (portrait)
        return RectSpec::bottom_band(height, 12, 12, 12);
    // Both anchors sit at the middle of the bottom edge, so the offsets alone give the size: 640
    // wide, from 16 above the edge to 16 + height.
    return { { 0.5f, 0 }, { 0.5f, 0 }, { -320, 16 }, { 320, 16 + height } };
}

void build_wallpaper_panel(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& panel_object = panel(parts.overlays, "wallpaperUI", RectSpec::fill(), theme::scrim);
    constexpr float button_height = 56;
    constexpr float button_pitch = 66;
    constexpr float sheet_height = 572; // the title, the crop view and four choices
    Object& sheet = card(panel_object, "Card", bottom_sheet(parts.portrait, sheet_height));

    auto& title = label(sheet, "Title", RectSpec::top_band(40, 18, 24, 90), "Set as wallpaper", theme::title_size);
    title.bold = true;
    Button& close = button(sheet, "WallpaperCloseButton", { { 1, 1 }, { 1, 1 }, { -74, -60 }, { -18, -16 } }, "✕");
    close.on_click([ui = Handle<Object>(&panel_object)] {
        if (ui)
            ui->hide();
    });

    // The crop view: the open picture cut to the shape of the screen, with its own button. A wide
    // screen's crop is wide, so it gets more room.
    Object& crop_row = card(sheet, "CropRow", RectSpec::top_band(208, 72, 18, 18), theme::surface_raised);
    float const crop_width = parts.portrait ? 138 : 250;
    float const text_left = 12 + crop_width + 16;
    Object& crop = box(crop_row, "KripilanResim", { { 0, 0 }, { 0, 1 }, { 12, 12 }, { 12 + crop_width, -12 } });
    auto& crop_view = crop.add<ImageView>();
    crop_view.preserve_aspect = true;
    crop_view.clear_when_empty = true;
    crop_view.corner_radius = 8;
    m.KripilanResim = &crop_view;
    // The panel's own state sits on the hub's object, which is never hidden: a routine that goes on
    // after the panel closes (the crop view's fetch, the each-monitor set) is not stopped with it.
    m.object().add<CropView>().manager = &m;
    m.object().add<WallpaperPanel>().manager = &m;
    auto& crop_title = label(crop_row, "CropTitle", RectSpec { { 0, 1 }, { 1, 1 }, { text_left, -56 }, { -14, -14 } },
                             "Cut to your screen", theme::body_size);
    crop_title.bold = true;
    auto& crop_text = label(crop_row, "CropText", RectSpec { { 0, 0 }, { 1, 1 }, { text_left, 76 }, { -14, -58 } },
                            "The middle of the picture, in the shape of your screen.", theme::small_size, Align::Start,
                            theme::text_muted);
    crop_text.wrap = true;
    crop_text.vertical_align = Align::Start;
    Button& crop_button
        = button(crop_row, "CropViewButton", RectSpec { { 0, 0 }, { 1, 0 }, { text_left, 14 }, { -14, 62 } },
                 "Set this crop", theme::accent);
    bold_caption(crop_button);
    wire(crop_button, m, &GameManager::ResimCekkKrip);

    struct Choice {
        char const* name;
        char const* caption;
        Operation operation;
    } choices[] = {
        { "HomeScreenButton", "Home Screen", &GameManager::OnSetWallpaperFromTexture },
        { "LockScreenButton", "Lock Screen", &GameManager::OnSetLockScreenWallpaperFromTexture },
        { "BothScreensButton", "Home and Lock Screens", &GameManager::OnSetWallpaperFromTextursGenel },
        { "ChooserButton", "Crop and Set…", &GameManager::YeniKripButtonuGelismis },
    };
    float from_top = 296;
    for (auto const& choice : choices) {
        Button& b = button(sheet, choice.name, RectSpec::top_band(button_height, from_top, 18, 18), choice.caption);
        wire(b, m, choice.operation);
        from_top += button_pitch;
    }

    // Shown only while the desktop has more than one monitor (asked each time the panel opens);
    // the card is one row taller then.
    Button& each
        = button(sheet, "EachMonitorButton", RectSpec::top_band(button_height, from_top, 18, 18), "Each monitor");
    auto& each_monitor = m.object().add<EachMonitorChoice>();
    each_monitor.manager = &m;
    each_monitor.button = &each.object();
    each.on_click([c = Handle<EachMonitorChoice>(&each_monitor)] {
        if (c)
            c->choose();
    });
    each.object().hide();
    auto& grows = panel_object.add<CardGrowsWith>();
    grows.card = &sheet;
    grows.control = &each.object();
    grows.without = sheet.layout;
    grows.with = bottom_sheet(parts.portrait, sheet_height + button_pitch);

    panel_object.hide();
    m.wallpaperUI = &panel_object;
}

// Adds the "Share" button to the header and the "Capture" button to the viewer's top bar. The
// first goes through the manager, the second straight to the screen-capture component.
void build_header_buttons(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Button& share_app
        = button(parts.header, "ShareAppButton", header_slot(HeaderSlot::ShareApp, parts.portrait), "Share");
    if (auto* caption = caption_of(share_app))
        caption->size = header_caption_size(parts.portrait);
    wire(share_app, m, &GameManager::BuUygulamayiPaylasButton);

    // The screen-capture share keeps its state on an object that is never hidden, so a share
    // under way is not stopped when the viewer closes.
    auto& capture
        = box(parts.overlays, "ScreenshotSharing", RectSpec::box({ 0, 0 }, 0, 0)).add<NativeAndroidScreenshotSharing>();
    // Looked up by name, so the bar must exist by now for the button to land in it; otherwise the
    // button goes into the header, placed from its right edge instead of its left.
    Object* top_bar = parts.scene.find_any("UstBar");
    Object& capture_parent = top_bar ? *top_bar : parts.header;
    RectSpec capture_rect = top_bar ? RectSpec { { 0, 0 }, { 0, 1 }, { 120, 8 }, { 214, -8 } }
                                    : RectSpec { { 1, 0 }, { 1, 1 }, { -300, 12 }, { -212, -12 } };
    Button& capture_button = button(capture_parent, "CaptureShareButton", capture_rect, "Capture");
    capture_button.on_click([c = Handle<NativeAndroidScreenshotSharing>(&capture)] {
        if (c)
            c->OnShareButtonClick();
    });
}

void wire_viewer_actions(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    struct Link {
        char const* name;
        Operation operation;
    } links[] = {
        { "SaveButton", &GameManager::ResimCekk },
        { "ShareButton", &GameManager::ResimPaylas },
    };
    for (auto const& link : links) {
        if (Object* o = parts.scene.find_any(link.name); o && o->get<Button>())
            wire(*o->get<Button>(), m, link.operation);
    }
    if (Object* o = parts.scene.find_any("WallpaperButton"); o && o->get<Button>()) {
        o->get<Button>()->on_click([m = Handle<GameManager>(&m)] {
            if (WallpaperPanel* panel = m ? WallpaperPanel::of(*m) : nullptr)
                panel->open();
        });
    }
}

// Builds a stack of three hidden notice cards, each with an accent stripe, a text and an action
// button, and hands the stack to the NoticeBoard.
void build_notice(MainSceneParts& parts)
{
    constexpr int slots = 3;
    constexpr float card_height = 64; // the shortest; a longer text makes its card taller
    constexpr float action_width = 132;
    float const height = 320;
    // Above the viewer's bottom panel, whose controls stay in view and clickable: the stack itself
    // takes no taps, only its cards do.
    float const lift = viewer_bottom_height(parts.portrait);
    // The stack is 320 high in both layouts and starts above the viewer's bottom panel, by 12 on a
    // phone and by 16 on a wide screen.
    RectSpec place = parts.portrait
        ? RectSpec::bottom_band(height, 12 + lift, 12, 12)
        : RectSpec { { 0.5f, 0 }, { 0.5f, 0 }, { -320, 16 + lift }, { 320, 16 + lift + height } };
    Object& notice = box(parts.overlays, "Notice", place);
    auto& overlay = notice.add<services::NoticeOverlay>();
    Handle<services::NoticeOverlay> stack(&overlay);
    // The index i captured by the click handlers must be the card's position in overlay.slots. It
    // is, because each pass appends exactly one slot; skipping or reordering a card would make a
    // click act on another notice.
    for (int i = 0; i < slots; ++i) {
        Object& card_object = card(notice, "NoticeCard", RectSpec::bottom_band(card_height), theme::surface_raised);
        // A click on the card takes the notice away.
        card_object.add<PointerTrigger>().on_click([stack, i] {
            if (stack)
                stack->dismiss(static_cast<std::size_t>(i));
        });
        Object& accent
            = panel(card_object, "Accent", RectSpec { { 0, 0 }, { 0, 1 }, { 0, 14 }, { 5, -14 } }, theme::accent);
        // The stripe lies over the card's left edge; without this it would take the clicks meant
        // to dismiss the notice.
        accent.get<ImageView>()->blocks_taps = false;
        // The right margin of 132 + 20 = 152 keeps the text clear of the action button, which
        // takes up the last 132 + 12 = 144, so 8 stay between them.
        auto& text
            = label(card_object, "NoticeText", RectSpec::fill(22, 6, action_width + 20, 6), "", theme::small_size + 1);
        text.wrap = true;
        Button& action = button(card_object, "NoticeActionButton",
                                RectSpec { { 1, 0 }, { 1, 1 }, { -action_width - 12, 14 }, { -12, -14 } },
                                "Open folder", theme::accent);
        action.on_click([stack, i] {
            if (stack)
                stack->run_action(static_cast<std::size_t>(i));
        });
        action.object().hide();
        card_object.hide();
        overlay.slots.push_back({ &card_object, &text, &action });
    }
    overlay.min_card_height = card_height;
    notice.hide();
    // Attached last, when all slots and the least card height are set. Without a NoticeBoard
    // service the step is skipped.
    if (auto* board = parts.scene.engine().find_service<services::NoticeBoard>())
        board->attach(overlay);
}

// Builds the share sheet hidden, fills in the parts that ShareSheet works with, and makes it known
// to both the manager and the share service. The buttons only report to the sheet, by choose() or
// cancel().
void build_share_sheet(MainSceneParts& parts)
{
    Object& scrim = panel(parts.overlays, "ShareSheet", RectSpec::fill(), theme::scrim);
    auto& sheet = scrim.add<services::ShareSheet>();
    parts.manager.share_sheet = &sheet;
    Object& body = card(scrim, "Card", bottom_sheet(parts.portrait, 440));

    auto& title = label(body, "ShareTitle", RectSpec::top_band(40, 18, 24, 24), "Share", theme::title_size);
    title.bold = true;
    sheet.title = &title;
    // Hung from the top of the 440 high card, this covers 178 to 370 from the bottom, so it clears
    // the upper row of buttons, which ends at 152, by 26. The text beside it has the same height
    // and starts 16 to its right.
    Object& preview = box(body, "SharePreview", { { 0, 1 }, { 0, 1 }, { 24, -262 }, { 224, -70 } });
    auto& preview_view = preview.add<ImageView>();
    preview_view.preserve_aspect = true;
    preview_view.clear_when_empty = true;
    preview_view.corner_radius = 10;
    sheet.preview = &preview_view;
    auto& text = label(body, "ShareText", { { 0, 1 }, { 1, 1 }, { 240, -262 }, { -24, -70 } }, "", theme::body_size,
                       Align::Start, theme::text_muted);
    text.wrap = true;
    text.vertical_align = Align::Start;
    sheet.text = &text;

    Handle<services::ShareSheet> target(&sheet);
    // Captures by reference, which holds because it is called only inside this function. The click
    // handler outlives the function and so takes its own copies of the handle and the choice.
    auto target_button = [&](char const* name, char const* caption, RectSpec rect, services::ShareTarget choice) {
        Button& b = button(body, name, rect, caption);
        b.on_click([target, choice] {
            if (target)
                target->choose(choice);
        });
        return &b;
    };
    // The four buttons form two rows of two, 56 high and 12 apart. Each column is half of the
    // card, and the offsets of -6 and 6 at the middle make the gap between them.
    sheet.copy_button
        = target_button("ShareCopyButton", "Copy text", { { 0, 0 }, { 0.5f, 0 }, { 18, 96 }, { -6, 152 } },
                        services::ShareTarget::CopyText);
    sheet.email_button = target_button("ShareEmailButton", "Email", { { 0.5f, 0 }, { 1, 0 }, { 6, 96 }, { -18, 152 } },
                                       services::ShareTarget::Email);
    sheet.folder_button
        = target_button("ShareFolderButton", "Open folder", { { 0, 0 }, { 0.5f, 0 }, { 18, 28 }, { -6, 84 } },
                        services::ShareTarget::OpenFolder);
    Button& cancel
        = button(body, "ShareCancelButton", { { 0.5f, 0 }, { 1, 0 }, { 6, 28 }, { -18, 84 } }, "Cancel", theme::accent);
    bold_caption(cancel);
    // Cancelling goes through the sheet and is no ShareTarget, so it is wired apart from the other
    // three.
    cancel.on_click([target] {
        if (target)
            target->cancel();
    });

    scrim.hide();
    // Only now does the sheet have all its parts, so the service never gets a half-filled one.
    if (auto* service = parts.scene.engine().find_service<services::SheetShareService>())
        service->attach(sheet);
}

// Builds the spinner's card over a scrim that fills the overlay area, and hands its mark and texts
// to the dialog service once they are all set.
void build_spinner(MainSceneParts& parts)
{
    Object& scrim = panel(parts.overlays, "SpinnerOverlay", RectSpec::fill(), theme::scrim);
    auto& overlay = scrim.add<services::SpinnerOverlay>();
    Object& body = card(scrim, "Card", RectSpec::box({ 0.5f, 0.5f }, 340, 176));
    overlay.card = body.get<ImageView>();
    Object& mark = panel(body, "SpinnerMark", RectSpec::box({ 0, 0.5f }, 44, 44, { 56, 0 }), theme::accent);
    // Half of the side of 44, which makes the square a disc.
    mark.get<ImageView>()->corner_radius = 22;
    overlay.mark = &mark;
    // The title has the upper half of the card and the message the lower half. Both start at 100
    // to leave room for the mark on the left.
    auto& title
        = label(body, "SpinnerTitle", { { 0, 0.5f }, { 1, 1 }, { 100, 4 }, { -20, -28 } }, "", theme::body_size + 2);
    title.bold = true;
    title.wrap = true;
    overlay.title = &title;
    overlay.message = &label(body, "SpinnerMessage", { { 0, 0 }, { 1, 0.5f }, { 100, 28 }, { -20, -6 } }, "",
                             theme::body_size, Align::Start, theme::text_muted);
    scrim.hide();
    if (auto* dialog = parts.scene.engine().find_service<services::OverlaySpinnerDialog>())
        dialog->attach(overlay);
}

// Loads the store picture as a texture. The result is null when there is no Resources service or
// it has no such picture, so users of PlayStoreSimge must allow for null.
gfx::TextureRef store_picture(Scene& scene)
{
    auto* resources = scene.engine().find_service<store::Resources>();
    if (!resources)
        return nullptr;
    auto image = resources->picture("Images/PlayStoreSimge");
    return image ? gfx::make_texture(std::move(*image), true, "Images/PlayStoreSimge") : nullptr;
}

}

void build_action_panels(MainSceneParts& parts)
{
    parts.manager.PlayStoreSimge = store_picture(parts.scene);
    // The notices over every panel and the spinner, so a notice is never drawn unseen behind one
    // (the panels close after their actions; the stack itself takes no taps, only its cards do).
    build_wallpaper_panel(parts);
    build_header_buttons(parts);
    wire_viewer_actions(parts);
    build_share_sheet(parts);
    build_spinner(parts);
    build_notice(parts);
}

}
