#include "vobex/vobex.h"
