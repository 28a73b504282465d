#include "ui/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "platform/signal_pipe.h"

namespace kolvento {

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent), read_end_(InstallSignalPipe({SIGTERM, SIGINT, SIGHUP, SIGQUIT})) {
  if (read_end_ < 0) return;
  notifier_ = new QSocketNotifier(read_end_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::TakeSignals);
}

void QuitSignals::TakeSignals() {
  for (int signal = ReadSignalPipe(read_end_); signal != 0; signal = ReadSignalPipe(read_end_)) {
    if (received_ == 0) received_ = signal;
  }
  // The same request a session makes, so that a run under way is held to
  // the same rule.
  QCoreApplication::quit();
}

}  // namespace kolvento
