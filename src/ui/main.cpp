// The program's start: the application, the one window, the message loop.
// The window program reads no arguments.
#include <QApplication>
#include <QIcon>

#include "platform/program_frame.h"
#include "ui/Unit1.h"
#include "ui/qt_polish_texts.h"
#include "ui/quit_signals.h"
#include "ui/window_application.h"

namespace {

int RunWindow() {
  const std::unique_ptr<QApplication> application = kolvento::MakeWindowApplication();
  QApplication::setApplicationName(QStringLiteral("Kolvento"));
  // The name of the installed menu entry (KOLVENTO_APP_ID.desktop), so the
  // desktop shows its icon and groups the window under it.
  QGuiApplication::setDesktopFileName(QStringLiteral(KOLVENTO_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kolvento/kolvento.svg")));
  kolvento::InstallQtPolishTexts(*application);

  const kolvento::QuitSignals quit_signals;
  kolvento::TForm1 Form1;
  Form1.show();
  return quit_signals.ExitStatus(QApplication::exec());
}

}  // namespace

int main() { return kolvento::RunProgram({"kolvento", kolvento::StopHandling::kDeferToEventLoop}, RunWindow); }
