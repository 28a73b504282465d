#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kolvento {

// Keeps a window from taking input while a run is under way, without
// disabling it: disabled widgets are drawn greyed, and the window must look
// as it did. Mouse, keyboard, wheel, touch, drag-and-drop and shortcut events
// aimed at the window are swallowed as they arrive, so nothing is queued to
// act once the run ends.
//
// From BeginRun() to EndRun(), which also spans the run's closing message
// box, a request to quit the application is held back, so that the session
// can end the program only between runs.
class RunInputGuard final : public QObject {
  Q_OBJECT

 public:
  explicit RunInputGuard(QWidget* window);
  ~RunInputGuard() override;

  void BeginRun();
  // Whether a quit was asked for since BeginRun(); the caller hands it on.
  bool EndRun();
  bool in_run() const { return in_run_; }

  void BlockInput();
  // Lets input through again. Input that reached the event queue while it was
  // blocked is swallowed first.
  void UnblockInput();
  bool blocking_input() const { return blocking_input_; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  bool AimedAtWindow(QObject* target) const;

  QPointer<QWidget> window_;
  bool in_run_ = false;
  bool blocking_input_ = false;
  bool quit_held_ = false;
};

}  // namespace kolvento
