#include "desktop/Options.h"
