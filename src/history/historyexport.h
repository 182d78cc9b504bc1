#pragma once
// What the purchase and consumption histories export: every record of their table, in the text
// and workbook forms of the shared table export. Every free text is guarded: a ";" becomes "."
// and a line break a blank, so that "Paul;Marie" typed as guests cannot shift the fields after it.

#include "database/tableexport.h"

const ExportDescription& purchaseExport();
const ExportDescription& consumptionExport();
