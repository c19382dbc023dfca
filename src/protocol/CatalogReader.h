// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/json/Document.h"
#include "protocol/CatalogRecords.h"
#include "protocol/Resimler.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora::protocol {

// Reads a whole catalog text into records by the rules of read_catalog_record: a JSON array of
// elements, read in order, the reading stopping at the first element that is not a record, except
// that an element whose only fault is an identifier that is not positive is skipped alone.
//
// A well-formed catalog is read in one pass straight into the records (the text itself is padded in
// place, not copied). The parser's buffers are sized for the text, several times its size, and a
// catalog is read once a launch or reload: they are given back as soon as a reading is done. Anything
// unusual on the way (an element that breaks a rule, a member of a kind a record never has, a
// syntax error) sends the text to the general reader, a parsed document read element by element,
// which therefore decides every error and its wording.
class CatalogReader {
public:
    enum class Outcome {
        Read,     // every element read, or the reading stopped at a bad one (`stopped_at`)
        NotJson,  // the text is not JSON (`parse_error`); nothing read
        NotArray, // the text is JSON but not an array; nothing read
    };
    struct Reading {
        Outcome outcome = Outcome::Read;
        json::ParseError parse_error = json::ParseError::Syntax;
        bool stopped = false;
        std::size_t stopped_at = 0; // the bad element's index
        RecordError problem;        // what is wrong with it
        // Elements left out alone (skips_only_its_element): their index and problem.
        std::vector<std::pair<std::size_t, RecordError>> skipped;
    };

    CatalogReader();
    ~CatalogReader();
    CatalogReader(CatalogReader const&) = delete;
    CatalogReader& operator=(CatalogReader const&) = delete;

    // Fills `records` (cleared first; its storage is reused). The text's capacity may grow by the
    // parser's padding.
    Reading read(std::string& text, std::vector<Resimler>& records);

    // What the parser holds between readings, in bytes (nothing once a reading is done).
    std::size_t held_bytes() const;

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

// The general reader on its own: a parsed document, element by element.
CatalogReader::Reading read_catalog_by_document(std::string const& text, std::vector<Resimler>& records);

}
