// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/overlays/OverlaySpinnerDialog.h"

#include <algorithm>

namespace lumora::services {

namespace {

// Ties each spinner's lifetime to an entry in the dialog's list. create() hands out a spinner with
// a fresh id; its show() appends the entry, and dismiss() or destruction removes it again. After
// either change refresh() presents the last entry or closes the overlay. The spinner holds the
// dialog through a handle, so it may outlive the dialog, and its flag makes repeated calls
// harmless.
class OverlaySpinner final : public Spinner {
public:
    OverlaySpinner(OverlaySpinnerDialog& dialog, OverlaySpinnerDialog::Entry entry)
        : m_dialog(&dialog)
        , m_entry(std::move(entry))
    {
    }
    ~OverlaySpinner() override { dismiss(); }

    void show() override
    {
        if (auto* d = m_dialog.get(); d && !m_shown) {
            m_shown = true;
            d->show(m_entry);
        }
    }
    void dismiss() override
    {
        if (auto* d = m_dialog.get(); d && m_shown) {
            m_shown = false;
            d->dismiss(m_entry.id);
        }
    }

private:
    engine::Handle<OverlaySpinnerDialog> m_dialog;
    OverlaySpinnerDialog::Entry m_entry;
    bool m_shown = false;
};

}

std::unique_ptr<Spinner> OverlaySpinnerDialog::create(std::string title, std::string message, SpinnerTheme theme)
{
    return std::make_unique<OverlaySpinner>(*this, Entry { m_next_id++, std::move(title), std::move(message), theme });
}

void OverlaySpinnerDialog::show(Entry const& entry)
{
    m_showing.push_back(entry);
    refresh();
}

void OverlaySpinnerDialog::dismiss(std::uint64_t id)
{
    // Removal goes by id, so spinners may be dismissed in any order; taking out an older one
    // leaves the newest on the screen.
    std::erase_if(m_showing, [&](Entry const& e) { return e.id == id; });
    refresh();
}

void OverlaySpinnerDialog::refresh()
{
    auto* overlay = m_overlay.get();
    if (!overlay)
        return;
    if (m_showing.empty())
        overlay->close();
    else
        overlay->present(m_showing.back().title, m_showing.back().message, m_showing.back().theme);
}

}
