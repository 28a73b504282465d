#pragma once

#include <QObject>

class QSocketNotifier;

namespace kolvento {

// SIGTERM, SIGINT, SIGHUP and SIGQUIT as a request to quit, taken in the event loop
// like the session's own: during a run the window holds it back until the
// run has ended and its box is closed; between runs the program ends at once.
// The signal is only noted by its handler and acted on by the loop.
class QuitSignals final : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);

  // The first of those signals received, or 0.
  int received() const { return received_; }
  // The program's exit status: 128 + the signal once one was received,
  // otherwise what the event loop returned.
  int ExitStatus(int loop_status) const { return received_ != 0 ? 128 + received_ : loop_status; }

 private:
  void TakeSignals();

  int read_end_;
  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

}  // namespace kolvento
