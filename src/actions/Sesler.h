// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <string>

namespace lumora {

// The sound toggle: the click and the main sound, muted together, the choice kept in "SesDurum"
// (0 on, 1 off) and applied again at every scene start. The main sound loops from the scene start,
// muted or not, so turning the sound on brings it back where the loop stands.
class Sesler final : public engine::Component {
public:
    std::string_view class_name() const override { return "Sesler"; }

    // The click, by its name among the app's sounds ("Sounds/Click.wav").
    std::string Seslerim = "Click";
    engine::Handle<engine::AudioSource> SesCalar;
    engine::Handle<engine::AudioSource> AnaSes;
    engine::Handle<engine::Object> ONSesButton;
    engine::Handle<engine::Object> OFFSesButton;
    engine::Handle<engine::Object> ONSesButtonSelecet;
    engine::Handle<engine::Object> OFFSesButtonSelecet;

    void on_start() override;
    void SesOynat();
    void SesAcKapat(bool Olay);

private:
    void set_muted(bool muted);
    void show_controls(bool sound_on);
};

}
