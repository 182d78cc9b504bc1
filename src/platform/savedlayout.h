#pragma once
// The saved layout of a list as a window may use it: one written for this window's columns.
// A layout of another number of columns, or naming a field the window does not show (written
// by another version, or edited by hand), is forgotten so that the window opens with its
// default layout and writes a sound one when it closes.

#include <QString>
#include <QStringList>
#include <optional>

#include "datagrid.h"

// `count` counts every grid column (the hidden key column 0 included); `fields` are the fields
// columns 1 to count - 1 may show, compared without regard to case.
std::optional<SavedGridLayout> usableSavedLayout(const QString& listName, int count,
                                                 const QStringList& fields);
