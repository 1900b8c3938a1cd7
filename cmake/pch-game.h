// The game's precompiled headers: the common ones and the game foundation most sources read.
#include "pch.h"

#include "game/backend/PlayFabManager.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "platform/i18n/Localization.h"
