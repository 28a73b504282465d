#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kolvento {

// Keeps a window from taking input while a run is under way, without
// disabling it: disabled widgets are drawn greyed, and the window must look
// as it did. Mouse, keyboard, wheel, touch, drag-and-drop and shortcut events
// aimed at the window are swallowed as they arrive, so nothing is queued to
// act once the run ends. A request to quit the application is held back and
// handed on by Release(), so the session can end the program only between
// runs.
class RunInputGuard final : public QObject {
  Q_OBJECT

 public:
  explicit RunInputGuard(QWidget* window);
  ~RunInputGuard() override;

  void Block();
  // Lets input through again. Input that reached the event queue while it was
  // blocked is swallowed first.
  void Unblock();
  bool blocking() const { return blocking_; }

  // Whether a quit was asked for while input was blocked; hands it on once.
  bool TakeHeldQuit();

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  bool AimedAtWindow(QObject* target) const;

  QPointer<QWidget> window_;
  bool blocking_ = false;
  bool quit_held_ = false;
};

}  // namespace kolvento
