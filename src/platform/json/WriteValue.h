// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/json/Value.h"
#include "platform/json/Writer.h"

namespace lumora::json {

// Writes a parsed value back out through the writer: member order kept, strings by the writer's
// text rule, numbers as written in the source document. Writing a value that does not exist
// writes null.
void write_value(Writer& writer, Value value);

}
