/*
 * Names the two colour schemes a progress spinner can have.
 */
#pragma once

namespace lumora::services {

enum class SpinnerTheme { Light, Dark };

}
