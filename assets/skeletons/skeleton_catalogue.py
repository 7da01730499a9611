"""Every skeleton rig the game loads, by file stem."""

import bosses
import effects
import enemies
import hero

RIG_MAKERS = list(hero.RIGS) + list(effects.RIGS) + list(enemies.RIGS) + list(bosses.RIGS)
