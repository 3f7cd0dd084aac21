#include "core/config/ProfileStore.h"
