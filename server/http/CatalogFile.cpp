#include "server/http/CatalogFile.h"

#include "platform/json/Writer.h"
#include "server/core/PicturePaths.h"

namespace lumora::server {

std::string write_catalog(PictureSet const& set, std::vector<PictureRecord> const& pictures)
{
    json::Writer writer;
    writer.begin_array();
    for (auto const& picture : pictures) {
        writer.begin_object();
        writer.key("ID");
        writer.integer(picture.id);
        writer.key("KucukUrl");
        writer.string(PicturePaths::picture_address(set.collection, set.kind, PictureSize::Thumbnail, picture.id));
        writer.key("OrjinalUrl");
        writer.string(PicturePaths::picture_address(set.collection, set.kind, PictureSize::Full, picture.id));
        writer.key("BegeniSayisi");
        writer.integer(picture.likes);
        writer.key("KeyA");
        writer.string(picture.keys[0]);
        writer.key("KeyB");
        writer.string(picture.keys[1]);
        writer.key("KeyC");
        writer.string(picture.keys[2]);
        writer.end_object();
    }
    writer.end_array();
    return writer.take();
}

}
