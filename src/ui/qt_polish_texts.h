#pragma once

class QCoreApplication;

namespace kolvento {

// Gives Qt's own texts in the window (the edit boxes' context menus, the
// buttons of the message boxes) in Polish, like the window's own, whatever the
// locale: from Qt's Polish translations (Debian's qt6-translations-l10n).
// Returns false, and leaves Qt's English texts, when they are not installed.
bool InstallQtPolishTexts(QCoreApplication& application);

}  // namespace kolvento
