#pragma once
// Rules of the settings reader (Lire_init, declared in Uglobale.h) that depend on the machine,
// taken apart so they can be checked for any locale or screen.

#include <QLocale>
#include <QSize>
#include <QString>

// "Francais" for a French locale, else "English": the language of a first start.
QString defaultLanguageWord(const QLocale& locale);
// "No" on a 640 x 480 screen, else "Yes" (also when there is no screen, size invalid).
QString defaultScaleWord(const QSize& screenSize);

// Where the proxy password lives in the desktop keyring (never in the settings file).
inline constexpr const char* proxy_secret_service = "Vintrelo";
inline constexpr const char* proxy_secret_key = "Proxypassword";
