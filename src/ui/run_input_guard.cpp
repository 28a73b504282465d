/*
 * Filters the whole application's events for the length of a run, so that eventFilter() sees them
 * before their targets do. A quit is stopped and remembered throughout the run, user input is
 * dropped only between BlockInput() and UnblockInput(). BlockInput() does nothing before
 * BeginRun(), since no filter is installed then.
 */
#include "ui/run_input_guard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace kolvento {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

RunInputGuard::RunInputGuard(QWidget* window) : QObject(window), window_(window) {}

RunInputGuard::~RunInputGuard() {
  if (in_run_) qApp->removeEventFilter(this);
}

void RunInputGuard::BeginRun() {
  if (in_run_) return;
  in_run_ = true;
  quit_held_ = false;
  qApp->installEventFilter(this);
}

bool RunInputGuard::EndRun() {
  if (!in_run_) return false;
  // Comes before the filter is removed: the pass over pending events still needs it, and a quit
  // arriving in that pass is still held and returned.
  UnblockInput();
  in_run_ = false;
  qApp->removeEventFilter(this);
  return std::exchange(quit_held_, false);
}

void RunInputGuard::BlockInput() {
  if (in_run_) blocking_input_ = true;
}

void RunInputGuard::UnblockInput() {
  if (!blocking_input_) return;
  // The flag is still set during this pass, so pending clicks and keys are dropped; were it
  // cleared first, a queued click would act.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  blocking_input_ = false;
}

bool RunInputGuard::AimedAtWindow(QObject* target) const {
  if (window_ == nullptr) return false;
  // Input from the window system reaches the window's QWindow first; input
  // sent straight to a widget reaches only the widget.
  if (target->isWindowType()) return target == window_->windowHandle();
  // A dialog is its own window(), even with this window as its parent, so a message box still
  // takes input.
  if (target->isWidgetType()) return static_cast<QWidget*>(target)->window() == window_;
  return false;
}

bool RunInputGuard::eventFilter(QObject* target, QEvent* event) {
  if (event->type() == QEvent::Quit && target == qApp) {
    quit_held_ = true;
    return true;
  }
  return blocking_input_ && IsUserInput(event->type()) && AimedAtWindow(target);
}

}  // namespace kolvento
