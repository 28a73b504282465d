#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "run/generation_run.h"
#include "ui/caption_placement.h"
#include "ui/count_spin_box.h"
#include "ui/message_box_width.h"
#include "ui/run_input_guard.h"
#include "ui/window_texts.h"

namespace kolvento {
namespace {

// The window was laid out in pixels at 96 dpi; Qt scales it on other screens.
constexpr QSize kClientSize(428, 73);

// An 8-point humanist sans, close in size and width to the font the layout
// was made for: in it "Ile rozmów ?" fits the label's 60 px and keeps the
// 12 px before the count. Where the desktop lacks it, its own sans-serif
// stands in, condensed where a caption needs it (PlaceCaptioned).
QFont WindowFont() {
  QFont font(QStringLiteral("PT Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

bool IsReturnKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TForm1::TForm1(FileSystem& file_system, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      file_system_(file_system),
      input_guard_(new RunInputGuard(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kolvento"));
  setWindowIcon(QIcon(QStringLiteral(":/kolvento/kolvento.svg")));
  setFixedSize(kClientSize);

  setFont(WindowFont());

  Button1 = new QPushButton(QStringLiteral("Start"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(8, 8, 65, 25);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  Button1->installEventFilter(this);

  Label1 = new QLabel(QStringLiteral("Ile rozmów ?"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  PlaceCaptioned(Label1, QRect(88, 12, 60, 13));

  // Edit1 (160, 8, 49 × 21) and UpDown1 flush against its right edge
  // (209, 8, 16 × 21) are one spin box here.
  UpDown1 = new CountSpinBox(this);
  UpDown1->setGeometry(160, 8, 49 + 16, 21);

  CheckBox1 = new QCheckBox(QStringLiteral("Z nagraniami ?"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  PlaceCaptioned(CheckBox1, QRect(240, 12, 97, 17));

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(8, 40, 409, 17);
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  setTabOrder(Button1, UpDown1);
  setTabOrder(UpDown1, CheckBox1);
  Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::SetMessageShower(MessageShower shower) { message_shower_ = std::move(shower); }

bool TForm1::InputBlocked() const { return input_guard_->blocking_input(); }

void TForm1::Button1Click() {
  // Input cannot reach here during a run; a direct call must not nest one.
  if (input_guard_->in_run()) return;
  input_guard_->BeginRun();
  RunSettings settings;  // in the current working directory
  settings.count = UpDown1->ReadCount();
  settings.mode = CheckBox1->isChecked() ? OutputMode::kWithRecordings : OutputMode::kPlain;
  ProgressBar1->setValue(0);
  ProgressBar1->setMaximum(settings.count);
  // The run's one output, published whole or not at all; the window reads no
  // input the file could be.
  OutputTransaction outputs(file_system_);
  const RunOutcome outcome = GenerationRun(settings, *this, outputs);
  EnableWindow();
  ShowOutcome(outcome);
  // The session asked to end during the run; it may now that the box is closed.
  if (input_guard_->EndRun()) QCoreApplication::quit();
}

void TForm1::Started(std::optional<std::uint32_t> /*seed*/, std::int64_t /*calls*/) {
  input_guard_->BlockInput();
  emit InputBlockedChanged(true);
}

void TForm1::CallMade(std::int64_t calls_made) {
  ProgressBar1->setValue(static_cast<int>(calls_made));
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm1::EnableWindow() {
  // A run that could not open its file never took the window's input.
  if (!input_guard_->blocking_input()) return;
  input_guard_->UnblockInput();
  emit InputBlockedChanged(false);
}

void TForm1::ShowOutcome(const RunOutcome& outcome) {
  using namespace window_texts;
  switch (outcome.result) {
    case RunResult::kCompleted:
      ShowMessage(Polish(kDone), DoneCaption(outcome.seed), MessageIcon::kInformation);
      break;
    case RunResult::kCreateFailed:
      ShowMessage(Polish(kCannotCreate), QString::fromUtf8(kErrorCaption), MessageIcon::kError);
      break;
    case RunResult::kWriteFailed:
      ShowMessage(Polish(kCannotWrite), QString::fromUtf8(kErrorCaption), MessageIcon::kError);
      break;
    case RunResult::kStopped:
      break;
  }
}

void TForm1::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
  if (message_shower_) {
    message_shower_(text, caption, icon);
    return;
  }
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                  QMessageBox::Ok, this);
  // A plain "OK", as in every box of the window: some desktop themes give the
  // standard button an icon.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  FitToCaption(box);
  box.exec();
}

// Return and Enter press the focused "Start" as Space does. A held key
// presses it once: its repeats would otherwise start run after run.
bool TForm1::eventFilter(QObject* target, QEvent* event) {
  if (target == Button1 && IsReturnKey(event)) {
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Button1->click();
    return true;
  }
  return QWidget::eventFilter(target, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (input_guard_->in_run()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace kolvento
