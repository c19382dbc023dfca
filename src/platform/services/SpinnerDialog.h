#pragma once

#include "platform/services/Spinner.h"
#include "platform/services/SpinnerTheme.h"

#include <memory>
#include <string>

namespace lumora::services {

// Makes progress spinners: a title, a message, a theme.
class SpinnerDialog {
public:
    virtual ~SpinnerDialog() = default;
    virtual std::unique_ptr<Spinner> create(std::string title, std::string message, SpinnerTheme theme) = 0;
};

}
