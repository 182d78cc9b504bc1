#pragma once
// The cellar book's export: the 16 columns of VTRO_CAVE, placements last, written by the shared
// table export.

#include "database/tableexport.h"

const ExportDescription& cellarExport();
