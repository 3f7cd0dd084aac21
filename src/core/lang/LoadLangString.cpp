#include "core/lang/LoadLangString.h"
