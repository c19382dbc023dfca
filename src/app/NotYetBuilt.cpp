// Operations of the controller that their features have not defined yet. Each feature deletes
// its lines here as it defines them in its own file.
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"

namespace lumora {




}
