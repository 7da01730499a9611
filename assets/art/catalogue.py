"""Imports every art module so that all frames are registered."""

import screens  # noqa: F401
import dialogs  # noqa: F401
import hud  # noqa: F401
import shop  # noqa: F401
import worlds  # noqa: F401
import tutorials  # noqa: F401
