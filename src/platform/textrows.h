#pragma once
// Long lists of one-line texts in one font (the thousands of names of a reference list). A list
// view lays its rows out by asking the size of every row, and each answer shapes that row's text;
// for such a list every row is as tall as the font makes it and the list is as wide as its widest
// text, so one measured row tells the size of all of them.

class QListView;

// Makes every row of `list` the size of its widest text (measured once per change of the
// model or of the font) and tells the view that its rows are uniform. The view's model and
// delegate must stay those it has at the call.
void useUniformTextRows(QListView* list);
