/*
 * Holds the dialogs' sheet-loaded flags, all false at start, and returns them to that state
 * together through resetAllConfig().
 */
#include "game/GlobalShareVariable.h"

bool GlobalShareVariable::pauseDialogLoaded = false;
bool GlobalShareVariable::saveMeDialogLoaded = false;
bool GlobalShareVariable::gameOverDialogLoaded = false;
bool GlobalShareVariable::infoDialogLoaded = false;

void GlobalShareVariable::resetAllConfig()
{
    pauseDialogLoaded = false;
    saveMeDialogLoaded = false;
    gameOverDialogLoaded = false;
    infoDialogLoaded = false;
}
