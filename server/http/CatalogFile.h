// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/PictureRecord.h"
#include "server/store/PictureSet.h"

#include <string>
#include <vector>

namespace lumora::server {

// The catalog JSON of a set: an array with one object per picture in the given order, members
// ID, KucukUrl, OrjinalUrl, BegeniSayisi, KeyA, KeyB, KeyC, written by the shared JSON writer.
// The two address members hold the pictures' address paths on this server.
std::string write_catalog(PictureSet const& set, std::vector<PictureRecord> const& pictures);

}
