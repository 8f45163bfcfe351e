#include "file_access/vobex_exception.h"
