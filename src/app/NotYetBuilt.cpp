// Operations of the controller that their features have not defined yet. Each feature deletes
// its lines here as it defines them in its own file.
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"

namespace lumora {

void GameManager::ButtonRasgeleResimleriVer() { }
void GameManager::RandomResimleriOlusturYeni() { }
void GameManager::ButtonPopilerResimleriVer() { }
Routine GameManager::PopilerResim() { co_return; }
void GameManager::PopulerResimleriOlusturYeni() { }
void GameManager::OnSetWallpaperFromTexture() { }
void GameManager::OnSetLockScreenWallpaperFromTexture() { }
void GameManager::OnSetWallpaperFromTextursGenel() { }
void GameManager::YeniKripButtonuGelismis() { }
void GameManager::ShowSpinnerProgressDialog(std::string const&) { }
Routine GameManager::OnceKaydetSonraBul() { co_return; }
Routine GameManager::OnceKaydetSonraBulLock() { co_return; }
Routine GameManager::OnceKaydetSonraBulIkisiBirden() { co_return; }
Routine GameManager::OnceKaydetSonraBulKirpbutun() { co_return; }
Routine GameManager::ShowSpinnerForDuration(std::string) { co_return; }
void GameManager::ResimCekk() { }
Routine GameManager::ScreenshotAlVeKaydet() { co_return; }
void GameManager::ResimCekkKrip() { }
gfx::TextureRef GameManager::duplicateTexture(gfx::TextureRef const&) { return {}; }
void GameManager::ResimPaylas() { }
Routine GameManager::ScreenshotAlVePaylas() { co_return; }
void GameManager::BuUygulamayiPaylasButton() { }



}
