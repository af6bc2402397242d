// Naming files and moving them between disk and the text buffer.
#pragma once

#include "buffer/file_names.h"
#include "buffer/load_save.h"
