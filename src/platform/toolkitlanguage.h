#pragma once
// The toolkit's own texts (the buttons and captions of the standard file, print and page set-up
// dialogs) in the program's language, from the Qt translations installed with the system.

// French installs the toolkit's French catalogue; English removes it. Safe to call again at every
// language switch. False when French was asked for and no catalogue could be loaded (the
// standard dialogs then stay in English).
bool useToolkitLanguage(bool english);
