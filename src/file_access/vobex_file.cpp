#include "file_access/vobex_file.h"
