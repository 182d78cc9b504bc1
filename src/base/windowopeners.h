#pragma once
// Windows of a lower floor open windows of a higher floor (the cellar book opening the
// statistics, the wine editor opening the rack view) through openers the roof registers at
// start-up, never by including the higher folder. The record to work on is handed over in the
// process-wide variables, as for every window; an opener shows its window modally and frees it.

#include <QString>
#include <functional>

// The names the roof registers; one per window that a lower floor opens.
namespace opener {
inline constexpr const char* statistics = "stat";           // TForm_stat
inline constexpr const char* rackView = "emplacement";      // TForm_zoomcasier
inline constexpr const char* rackManagement = "location";   // TForm_location
inline constexpr const char* purchaseList = "achat";        // TForm_achat
inline constexpr const char* purchaseView = "zoomachat";    // TForm_Zoomachat
inline constexpr const char* consumptionList = "conso";     // TForm_conso
inline constexpr const char* consumptionView = "zoomconso"; // TForm_zoomconso
inline constexpr const char* drunkAway = "resto";           // TForm_resto
inline constexpr const char* restore = "restore";           // TForm_restore
} // namespace opener

void registerWindowOpener(const QString& name, std::function<void()> open);
bool hasWindowOpener(const QString& name);
// Runs the opener of that name; false when none is registered (the caller keeps its command
// disabled in that case, see hasWindowOpener).
bool openRegisteredWindow(const QString& name);
// Forgets every opener (the tests, between cases).
void clearWindowOpeners();
