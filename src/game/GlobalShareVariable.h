#pragma once
// Process-wide flags saying which dialogs' sprite sheets are already in the
// frame cache, so a dialog loads its sheet once. A new level or the world
// map's cache set-up clears them (the caches may have been emptied since).
class GlobalShareVariable {
public:
    static bool pauseDialogLoaded;
    static bool saveMeDialogLoaded;
    static bool gameOverDialogLoaded;
    static bool infoDialogLoaded;

    static void resetAllConfig();
};
