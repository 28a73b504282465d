/*
 * Loads Qt's Polish catalog into a translator parented to the application, which therefore frees
 * it; on either failure it is deleted at once.
 */
#include "ui/qt_polish_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kolvento {

bool InstallQtPolishTexts(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace kolvento
