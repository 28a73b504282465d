#include "ui/window_application.h"

#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "l10n/messages.h"

namespace kolvento {
namespace {

// A line for the terminal, so in the terminal tools' language (the window
// itself is Polish whatever the locale).
[[noreturn]] void ExitForWantOfDisplay() {
  UseUserLanguage();
  std::fprintf(stderr, "%s\n", Tr("kolvento: no display to open the window on; in a terminal, use kolvento-cli"));
  std::fflush(stderr);
  // Qt is half made here; nothing of it may run at exit.
  std::_Exit(1);
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

// Only touched while the application object is made, on the one thread.
std::vector<HeldMessage>* held_messages = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Qt's fatal error while it starts means that no window system could be
  // reached: Qt would abort after this handler returns.
  if (type == QtFatalMsg) ExitForWantOfDisplay();
  held_messages->push_back({type, context.category != nullptr ? context.category : "", text});
}

}  // namespace

std::unique_ptr<QApplication> MakeWindowApplication() {
  // A platform named outright (QT_QPA_PLATFORM=offscreen, say) needs no display.
  if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) ExitForWantOfDisplay();

  // QApplication keeps a reference to these for its whole life.
  static int argc = 1;
  static char program_name[] = "kolvento";
  static char* argv[] = {program_name, nullptr};

  std::vector<HeldMessage> held;
  held_messages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  held_messages = nullptr;
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace kolvento
