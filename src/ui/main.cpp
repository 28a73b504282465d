// The program's start: the application, the one window, the message loop.
#include <QApplication>
#include <QIcon>

#include "ui/Unit1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kolvento"));
  // Matches the installed kolvento.desktop, so the desktop shows its icon and
  // groups the window under it.
  QGuiApplication::setDesktopFileName(QStringLiteral("kolvento"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kolvento/kolvento.svg")));

  kolvento::TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
