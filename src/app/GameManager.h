// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/FavouriteList.h"
#include "usecases/RecordIndex.h"
#include "protocol/Resimler.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScrollBar.h"
#include "platform/engine/TextLabel.h"
#include "platform/gfx/Texture.h"
#include "protocol/Layout.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace json {
class Document;
}

class ImageSelect;
class ResimOlay;
class TileWindow;
class VeritabaniManager;
class SearchableDropDown;
class Sesler;
namespace services {
class ShareSheet;
}

using engine::Handle;
using engine::Object;
using engine::Routine;
using ObjectList = std::vector<Handle<Object>>;

// The hub of a main scene ("Menu" or "Yatay"): it owns the parsed catalog, the favourites, every list
// of picture identifiers and tile objects, the selected tile and the current section. Every other
// component of the scene holds a reference to it. One class, declared here as a map of the app; its
// operations are defined in the folder of the feature they belong to (start-up and navigation in
// app/, the home grid and likes in catalog/, the viewer's helpers in browse/, search in search/,
// picture actions and extras in actions/). Fields are set by the scene builder.
class GameManager final : public engine::Component {
public:
    GameManager();
    ~GameManager() override;
    std::string_view class_name() const override { return "GameManager"; }

    void on_load() override;
    void on_start() override;
    void on_frame() override;

    // --- Start-up, layouts and app identity (app/StartUp.cpp) ---
    // The scene's layout, derived once from its name when the scene loads; none outside "Menu"
    // and "Yatay". Everything that differs by layout asks this.
    std::optional<protocol::Layout> layout;
    // The layout's favourites file name in the data folder; none outside the two layouts.
    char const* favourites_file() const;
    std::string UygulamaAdim;
    std::string OyunGorunum = "PhoneFull";
    Handle<engine::TextLabel> OyunAdiTxt;
    std::int32_t MevcutIDNo = 1;
    ObjectList AndroidListe;
    ObjectList IOSListe;
    Handle<engine::ImageView> IOSWiewImage;
    Handle<engine::ImageView> SelecetZoomImage;
    FavouriteList Orjinaldatabase;
    std::shared_ptr<json::Document> itemData;
    std::string Link;
    Handle<Sesler> SesObjem;

    void ButtonAndroid();
    void ButtonIOS();
    void SetIOSWiew();
    void OyunAdiDegistirelim(std::string const& OyunAdiss);

    // --- Catalog (catalog/VeritabaniManager.cpp) and server requests (catalog/ScriptRequest.cpp) ---
    std::vector<Resimler> Orjinaldata;
    // Orjinaldata by identifier, for IDILeBul.
    RecordIndex OrjinaldataIndex;
    std::int32_t sayim = 0;
    std::string tabloadi;

    // --- Home grid (catalog/HomeGrid.cpp) ---
    Handle<Object> Havuz;
    Handle<Object> HomeResimKonum;
    Handle<Object> HomeResimKonumAZ;
    std::int32_t SigacakSayi = 9;
    Handle<engine::ScrollBar> Bars;
    Handle<Object> TetikleyiciObje;
    Handle<Object> ResimDetayMenu;
    Handle<Object> KeyyokObje;
    Handle<engine::InputField> GirilenVeri;
    bool NormalResim = true;
    std::vector<std::int32_t> anlikKategoriToplamID;
    std::vector<std::int32_t> IDAnaListe;
    ObjectList AnaResimlerListe;
    std::int32_t Miktar = 0;
    Handle<Object> OBjes;

    void ListeKonturol(std::string const& keyadi);
    void KayittanOzelIstek(std::string const& anahtar);
    void GecgeriVer();
    void ResimleriVer();
    void IlkOlusumElle();
    void TekrarHizala();
    // The same for any grid's bar: the layout brought up to date, the bar to the top, the layout again.
    void TekrarHizala(Handle<engine::ScrollBar> const& bar);
    // The next identifier from `next` on that has a catalog record, `next` moved past it, and its
    // place in `ids`; an identifier without one is passed over with a log line naming the grid
    // ("Popular picture 7 is not in the catalog; passed over"). None when the list is used up.
    struct KnownRecord {
        Resimler const* record = nullptr;
        std::size_t position = 0;
    };
    KnownRecord next_known_record(std::vector<std::int32_t> const& ids, std::size_t& next, std::string_view grid);
    Resimler* IDILeBul(std::int32_t id);
    Routine KatagoriResimleriTektekVer();
    // The catalog loader of this scene, whose keyword index feeds the keyword lists.
    Handle<VeritabaniManager> Veritabani;
    // The scene's loading picture ("Images/Yukleniyor" in "Menu", "Images/Yukleniyor2" in "Yatay",
    // none in any other scene), loaded once and shared by every tile so a tile can tell it apart
    // from a thumbnail.
    gfx::TextureRef YukleniyorTexture;
    gfx::TextureRef const& YukleniyorResmi();
    // The quiet picture of a tile or viewer whose picture could not be downloaded
    // ("Images/CouldNotLoad", "Images/CouldNotLoad2"), loaded once like the loading picture.
    gfx::TextureRef CouldNotLoadTexture;
    // Each scene picture is looked up once per scene, found or not.
    bool loading_picture_looked_up = false;
    bool could_not_load_looked_up = false;
    gfx::TextureRef const& CouldNotLoadPicture();
    // The loading picture, or the could-not-load one: no picture to act on (defined in actions/).
    bool IsLoadingPicture(gfx::TextureRef const& texture) const;
    // Returns the grid's tiles to the pool, last first, as cells ready for the next build.
    void HavuzaGeriVer();
    // The long home grid holds cells only for the rows in view (and the open picture's): set by
    // the scene on HomeResimKonum. Positions of AnaResimlerListe without a cell hold none.
    Handle<TileWindow> HomeWindow;
    // The tile at `position` of a grid's list; the home grid sets up a cell there now when it
    // holds none. None beyond the list.
    ImageSelect* TileAt(ObjectList const& list, std::int32_t position);
    // Gives a home cell the tile of the picture at `position` of IDAnaListe.
    void BindHomeTile(Object& cell, std::size_t position);
    void ConnectHomeWindow();
    // Whether a keyword list step would find this keyword (exact, case-sensitive).
    bool IsIndexedKeyword(std::string const& keyword) const;

    // --- Navigation and the back key (app/Navigation.cpp) ---
    Handle<Object> AcikKalacakMenu;
    Handle<Object> SelectedMenu;
    Handle<Object> KlawyeObje;
    Handle<Object> wallpaperUI;
    Handle<Object> KapatSorMenu;

    void SeciliMenu(Object* Menuobje);
    void ElleGirKayitSeciliMenu(Object* Objek);
    void SeciliMenuyuTekrarAC();
    void GeriButtons();
    void SahneGecYatay();
    void SahneGecDikey();
    void GeriTusunuDenetle(); // the back key and Esc, once a frame
    // The share sheet, which the back key closes like the other panels over the sections.
    Handle<services::ShareSheet> share_sheet;
    // Closes what lies over the sections, topmost first: the suggestion list, the other-apps
    // panel, the wallpaper panel, the share sheet, the exit question. False when none was open.
    bool CloseTopmostPanel();
    // Esc: the topmost thing open closes (the suggestions, the key grid with the search field, the
    // More panel, the wallpaper panel, the share sheet, the exit question), then the viewer; on the
    // main screen with nothing open it asks whether to quit. It never quits by itself.
    void escape_key();
    void back_key();
    bool close_key_grid();
    bool close_viewer();
    // Frees the thumbnails of a grid's tiles, first to last; the tiles stay where they are.
    void ResimleriBirak(ObjectList const& liste);

    // --- Connectivity (app/Connectivity.cpp) ---
    Handle<Object> InternetYokPanel;
    Handle<Object> Katagoriy;

    void NetKonturolEt();
    void NetKonturolManuel();
    Routine InternetKonturol();
    Routine InternetKonturolButton();

    // --- Likes and favourites (catalog/Likes.cpp) ---
    Handle<ImageSelect> SeciliResim;
    Handle<engine::ImageView> KalpImages;
    gfx::TextureRef KalpVar;
    gfx::TextureRef KalpYok;
    std::string BegenUrl;
    Handle<engine::Button> begeniButton;

    void ResimBegenildimiKontrol();
    void ResmiBegen();
    void ResmiBegenmektenVazgec();
    void FavoriyiTekrarGunclele();
    // The heart and the liked grid follow a favourites list that changed from outside
    // (catalog/FavouritesWatch.h keeps the file's state and takes such changes in).
    void show_favourites_changed();
    Routine ResmiBegenss(std::int32_t ResimID, std::int32_t BegenDurum);

    // --- Liked-pictures grid (catalog/LikedGrid.cpp) ---
    ObjectList BegenilenResimlerListe;
    Handle<Object> BegenilenResimlerKonum;
    Handle<Object> BegenilenResimlerAz;
    Handle<Object> konum;
    Handle<engine::ScrollBar> BegenilenBars;
    Handle<engine::TextLabel> BegenilenVarmiYokmuTxt;
    Handle<Object> PictureMenu;

    void BegenilenResimleriGetir();
    void BegenilenResmiOlustur(std::int32_t sirano);

    // --- Viewer (browse/ViewerHub.cpp) ---
    Handle<ResimOlay> OlayScript;
    Handle<engine::TextLabel> KeyA;
    Handle<engine::TextLabel> KeyB;
    Handle<engine::TextLabel> KeyC;
    Handle<engine::TextLabel> KeyBegeniSayisi;
    ObjectList EylemListesi;

    void ResimOlayaEtkiEt(std::int32_t Intdeger);
    void EylemleriGoster();
    void DetaylariOlustur(std::string const& A, std::string const& B, std::string const& C, std::int32_t likes);

    // --- Random grid (browse/RandomGrid.cpp) ---
    ObjectList RandomResimlerListe;
    std::vector<std::int32_t> randomfulliste;
    std::vector<std::int32_t> Anlikrandomliste;
    std::vector<std::int32_t> RasgeleMevcutResimIDListem;
    bool RasgeleTeksefer = false;
    Handle<Object> RandomTetikObje;
    Handle<engine::ScrollBar> RandomBars;

    void ButtonRasgeleResimleriVer();
    void RandomResimleriOlusturYeni();

    // --- Popular grid (browse/PopularGrid.cpp) ---
    ObjectList PopilerResimlerListe;
    std::vector<std::int32_t> PopilerMevcutResimIDListem;
    bool PopilerTeksefer = false;
    Handle<engine::ScrollBar> PopilerBars;

    void ButtonPopilerResimleriVer();
    Routine PopilerResim();
    void PopulerResimleriOlusturYeni();

    // --- Keyword index results and categories (search/Categories.cpp) ---
    std::vector<std::string> OlusacakKatagoriler;
    std::vector<std::int32_t> OlusacakKatagorilerResimSayisi;
    Handle<SearchableDropDown> ListeAramaScript;
    Handle<engine::TextLabel> KatagoriButton;
    ObjectList TumKategoriListesi;
    ObjectList TumKategoriListesiAZ;
    Handle<Object> AllPhotoObjeA;
    Handle<Object> AllPhotoObjeB;
    Handle<engine::ScrollBar> KategoriBars;

    void KatagoriDuzenle(std::int32_t deger);
    void KategoriTamamla(ObjectList const& listem);
    void KategoriSirala();

    // --- Keyword search (search/Search.cpp) ---
    Handle<Object> AramaSonucObje;

    void AramaKlavyeAc();
    void AramaBaslat();
    void AramaSonucVeKekTikla(std::string const& keykey);
    void AramaBaslatOzel(std::string const& gelenVeriKK);
    void VeriTextGir(std::string const& otokey);
    void KeyOtoGonder(std::string const& otokey);
    void ARamaIptalOlay();
    std::string UpperFirst(std::string const& text) const;

    // --- Set as wallpaper, gallery save, share (actions/) ---
    gfx::TextureRef wallpaperTexture;
    Handle<engine::ImageView> KripilanResim;
    gfx::TextureRef PlayStoreSimge;
    gfx::TextureRef ss;

    void OnSetWallpaperFromTexture();
    void OnSetLockScreenWallpaperFromTexture();
    void OnSetWallpaperFromTextursGenel();
    void YeniKripButtonuGelismis();
    void ShowSpinnerProgressDialog(std::string const& Anabaslik);
    Routine OnceKaydetSonraBul();
    Routine OnceKaydetSonraBulLock();
    Routine OnceKaydetSonraBulIkisiBirden();
    Routine OnceKaydetSonraBulKirpbutun();
    Routine ShowSpinnerForDuration(std::string Anabaslik);
    void ResimCekk();
    Routine ScreenshotAlVeKaydet();
    void ResimCekkKrip();
    gfx::TextureRef duplicateTexture(gfx::TextureRef const& source);
    void ResimPaylas();
    Routine ScreenshotAlVePaylas();
    void BuUygulamayiPaylasButton();
    // The wallpaper panel's opening, its crop view and its "Each monitor" choice keep their state in
    // their own components beside this one (actions/WallpaperPanel, CropView, EachMonitorChoice).

private:
    enum class WallpaperStep { Home, Lock, Both, Chooser };
    void WallpaperAction(std::string const& spinner_title, WallpaperStep step);
    Routine SaveThenSet(WallpaperStep step);
    // "Saved to Pictures/Lumora/123.jpg", with a button that shows the file in its folder.
    void SavedNotice(std::optional<std::filesystem::path> const& file);

public:
    // --- Extras (actions/Extras.cpp) ---
    Handle<Object> OthersPanel;

    void OtherButton();
    Routine DigeruygulamalarLinkGel();
    void KapatOylamaButton();
    void OyunuKapat();
    void GecikmeliKapat();
    void Kapat();
};

}
