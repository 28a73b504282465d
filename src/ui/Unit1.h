#pragma once

#include <QWidget>
#include <functional>

#include "platform/file_system.h"
#include "run/generation_run.h"
#include "run/run_observer.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kolvento {

class CountSpinBox;
class RunInputGuard;

enum class MessageIcon { kError, kInformation };

// The main window `Form1`: the count, the mode, "Start" and the progress bar.
// A run executes inside Button1Click on the one thread with the window as its
// observer; while it runs the window takes no input and cannot be closed, but
// keeps repainting and is not drawn greyed.
class TForm1 final : public QWidget, public RunObserver {
  Q_OBJECT

 public:
  // Runs write through `file_system`, into the current working directory.
  explicit TForm1(FileSystem& file_system = SystemFileSystem(), QWidget* parent = nullptr);
  ~TForm1() override;

  // Shows a run's message instead of the modal box; returns once it is "closed".
  using MessageShower = std::function<void(const QString& text, const QString& caption, MessageIcon icon)>;
  void SetMessageShower(MessageShower shower);

  // True from the moment a run starts its calls until it has ended.
  bool InputBlocked() const;

  // RunObserver: the window takes no input from the first call on, and after
  // every call advances its bar and handles every pending event (repainting,
  // above all).
  void Started(std::optional<std::uint32_t> seed, std::int64_t calls) override;
  void CallMade(std::int64_t calls_made) override;

 signals:
  void InputBlockedChanged(bool blocked);

 public slots:
  // The click of "Start": one run with the count and mode the window shows.
  // Returns when the run has ended and its message box has been closed.
  void Button1Click();

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The box that tells how a run ended, with the seed in the caption of the
  // completion box. A stopped run (never the window's) tells nothing.
  void ShowOutcome(const RunOutcome& outcome);
  void ShowMessage(const QString& text, const QString& caption, MessageIcon icon);
  void EnableWindow();

  FileSystem& file_system_;
  MessageShower message_shower_;
  RunInputGuard* input_guard_;

  // The design names, also the Qt object names.
  QPushButton* Button1;
  QLabel* Label1;
  CountSpinBox* UpDown1;  // with Edit1, its own line edit
  QCheckBox* CheckBox1;
  QProgressBar* ProgressBar1;
};

}  // namespace kolvento
