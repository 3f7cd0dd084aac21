#include "core/config/InstallLayout.h"
