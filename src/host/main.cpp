// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/Program.h"

int main(int argc, char** argv) { return lumora::host::run_program(argc, argv); }
