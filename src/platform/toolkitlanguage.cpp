/*
 * Swaps the toolkit's French catalogue in and out of the application. The translator in use lives
 * in a function-local static, so each call first removes and destroys the previous one; English
 * stops there, leaving nothing installed.
 */
#include "toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useToolkitLanguage(bool english) {
    auto& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (english)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // "qt_fr" gathers the catalogues of every module installed (base, print support...).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // When the load fails, the old catalogue has already been removed, so the standard dialogs
    // fall back to English.
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qt"),
                          QStringLiteral("_"), folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}
