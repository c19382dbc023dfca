#include "protocol/CatalogRecords.h"

namespace lumora::protocol {

namespace {

constexpr std::string_view id_not_positive = "\"ID\" is not positive";

// Each reader returns the problem with its member, empty when the member was read.
std::string read_integer(json::Value element, char const* name, std::int32_t& out)
{
    auto member = element.member(name);
    if (!member || member->is_null())
        return std::string("\"") + name + "\" is missing";
    auto value = member->int32();
    if (!member->is_integer() || !value)
        return std::string("\"") + name + "\" is not an integer within int32";
    out = *value;
    return {};
}

std::string read_text(json::Value element, char const* name, std::string& out)
{
    auto member = element.member(name);
    if (!member || member->is_null())
        return std::string("\"") + name + "\" is missing";
    out = member->text_form();
    return {};
}

}

Result<Resimler, std::string> read_catalog_record(json::Value element)
{
    if (!element.is_object())
        return std::string("not an object");
    Resimler r;
    for (std::string problem :
         { read_integer(element, "ID", r.ID), read_text(element, "KucukUrl", r.KucukUrl),
           read_text(element, "OrjinalUrl", r.OrjinalUrl), read_integer(element, "BegeniSayisi", r.BegeniSayisi),
           read_text(element, "KeyA", r.KeyA), read_text(element, "KeyB", r.KeyB),
           read_text(element, "KeyC", r.KeyC) }) {
        if (!problem.empty())
            return problem;
    }
    // Identifiers are positive: 0 could never be a favourite, and builders treat it as none.
    if (r.ID <= 0)
        return std::string(id_not_positive) + " (" + std::to_string(r.ID) + ")";
    return r;
}

bool skips_only_its_element(std::string const& problem) { return problem.starts_with(id_not_positive); }

CatalogWriter& CatalogWriter::add(std::int32_t id, std::string_view small_url, std::string_view full_url,
                                  std::int32_t likes, std::string_view key_a, std::string_view key_b,
                                  std::string_view key_c)
{
    m_writer.begin_object();
    m_writer.key("ID").integer(id);
    m_writer.key("KucukUrl").string(small_url);
    m_writer.key("OrjinalUrl").string(full_url);
    m_writer.key("BegeniSayisi").integer(likes);
    m_writer.key("KeyA").string(key_a);
    m_writer.key("KeyB").string(key_b);
    m_writer.key("KeyC").string(key_c);
    m_writer.end_object();
    return *this;
}

CatalogWriter& CatalogWriter::add(Resimler const& r)
{
    return add(r.ID, r.KucukUrl, r.OrjinalUrl, r.BegeniSayisi, r.KeyA, r.KeyB, r.KeyC);
}

std::string CatalogWriter::take()
{
    m_writer.end_array();
    return m_writer.take();
}

std::string write_catalog(std::span<Resimler const> records)
{
    CatalogWriter writer;
    for (Resimler const& r : records)
        writer.add(r);
    return writer.take();
}

}
