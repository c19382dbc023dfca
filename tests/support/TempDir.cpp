// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace lumora::testing {

// The name mkdtemp fills in is kept as the base that write() and read() build on, until the
// destructor deletes the tree.
TempDir::TempDir()
{
    std::string pattern = "/tmp/lumora-test-XXXXXX";
    // mkdtemp writes the real name over the six X characters, so pattern is the folder's path only
    // after this call.
    if (!::mkdtemp(pattern.data())) {
        std::perror("TempDir: mkdtemp");
        std::abort();
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error_code, remove_all reports a filesystem failure without throwing; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view content) const
{
    auto file = m_path / relative;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

std::string TempDir::read(std::string_view relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}
