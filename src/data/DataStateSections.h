#pragma once
// The state file's view of the stored progress: section "player" (where the
// player stands and the wallet) and section "config" (settings and the
// highest completed level), taken from the loaded records at exit.

// Registers both sections; the start-up calls it once.
void registerDataStateSections();
