"""Every skeleton rig the game loads, by file stem."""

import hero

RIG_MAKERS = list(hero.RIGS)
