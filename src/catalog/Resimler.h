#pragma once

// The picture record is shared with the server; its one definition lives with the wire formats.
#include "protocol/Resimler.h"
