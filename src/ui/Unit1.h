#pragma once

#include <QWidget>
#include <functional>

#include "platform/file_system.h"
#include "run/window_services.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kolvento {

class CountSpinBox;
class RunInputGuard;

// The main window `Form1`: the count, the mode, "Start" and the progress bar.
// A run executes inside Button1Click on the one thread and borrows the window
// as its WindowServices; while it runs the window takes no input and cannot
// be closed, but keeps repainting and is not drawn greyed.
class TForm1 final : public QWidget, public WindowServices {
  Q_OBJECT

 public:
  // Runs write through `file_system`, into the current working directory.
  explicit TForm1(FileSystem& file_system = PosixFileSystem(), QWidget* parent = nullptr);
  ~TForm1() override;

  // Shows a run's message instead of the modal box; returns once it is "closed".
  using MessageShower = std::function<void(const QString& text, const QString& caption, MessageIcon icon)>;
  void SetMessageShower(MessageShower shower);

  // True from the moment a run disables the window until it enables it again.
  bool InputBlocked() const;

  // WindowServices, lent to the run.
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  int ProgressPosition() const override;
  void DisableWindow() override;
  void EnableWindow() override;
  void HandlePendingEvents() override;
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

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
  void ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon);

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
