// The real window on a real X server, for a person to look at: starts a run
// from the window as a user would and saves what the X server shows before,
// in the middle of and after the run, and the completion box.
//
// Usage: window_screenshots OUTPUT_DIR [COUNT] [plain|recordings]
// Exits non-zero when the window did not come up or the run did not go as it
// should; the run's file is written in a temporary directory.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "callfile/output_mode.h"
#include "ui/Unit1.h"
#include "ui/message_box_width.h"
#include "ui/qt_polish_texts.h"

namespace {

// What the X server shows of `area` (global coordinates), painted or not.
QImage ScreenArea(const QRect& area) {
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool Save(const QImage& image, const QString& path) {
  if (image.isNull() || !image.save(path)) {
    std::fprintf(stderr, "window_screenshots: could not save %s\n", qPrintable(path));
    return false;
  }
  std::printf("saved %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
  return true;
}

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* /*target*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

int Fail(const char* why) {
  std::fprintf(stderr, "window_screenshots: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) return Fail("usage: window_screenshots OUTPUT_DIR [COUNT] [plain|recordings]");
  const QDir out(args[1]);
  const int count = args.size() > 2 ? args[2].toInt() : 300;
  const bool with_recordings = args.size() <= 3 || args[3] == QLatin1String("recordings");

  kolvento::InstallQtPolishTexts(application);  // as the program does

  QTemporaryDir work;
  if (!work.isValid() || !QDir::setCurrent(work.path())) return Fail("no temporary directory to run in");

  kolvento::TForm1 Form1;
  // Off the corner, so that the completion box, centred on the window, is
  // whole on the screen even where no window manager places it.
  Form1.move(80, 80);
  Form1.show();
  if (!QTest::qWaitForWindowExposed(&Form1, 10000)) return Fail("the window did not come up");
  QTest::qWait(200);  // let the first paint reach the server
  auto* edit = Form1.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  auto* check = Form1.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
  auto* start = Form1.findChild<QPushButton*>(QStringLiteral("Button1"));
  auto* progress = Form1.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  if (edit == nullptr || check == nullptr || start == nullptr || progress == nullptr)
    return Fail("a control is missing");

  edit->selectAll();
  QTest::keyClicks(edit, QString::number(count));
  if (with_recordings) QTest::mouseClick(check, Qt::LeftButton);
  start->setFocus();
  QTest::qWait(200);
  bool saved = Save(ScreenArea(Form1.frameGeometry()), out.filePath("kolvento-idle.png"));

  // Halfway through, from the run's own event handling; and, for the person
  // reading the log, how often the run let events be handled and the
  // progress bar be painted.
  int position_mid_run = -1;
  bool blocked_mid_run = false;
  int passes = 0;
  qint64 longest_gap_ms = 0;
  qint64 closing_ms = 0;
  QElapsedTimer since_last_pass;
  QTimer mid_run;
  QObject::connect(&mid_run, &QTimer::timeout, [&] {
    if (!Form1.InputBlocked()) return;
    // The pass after the last call comes once the file is closed.
    qint64& gap = progress->value() < count ? longest_gap_ms : closing_ms;
    if (passes++ > 0) gap = std::max(gap, since_last_pass.elapsed());
    since_last_pass.start();
    if (position_mid_run >= 0 || progress->value() < count / 2) return;
    position_mid_run = progress->value();
    blocked_mid_run = Form1.InputBlocked();
    saved = Save(ScreenArea(Form1.frameGeometry()), out.filePath("kolvento-mid-run.png")) && saved;
    since_last_pass.start();  // the shot is ours, not the run's
  });
  mid_run.start(0);
  PaintCounter progress_paints(progress);

  // The completion box, with the window behind it; then its OK button.
  QString box_text;
  QString box_caption;
  int box_width = 0;
  bool box_wide_enough = false;
  QTimer box_watch;
  QObject::connect(&box_watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    box_watch.stop();
    QTest::qWait(300);
    box_text = box->text();
    box_wide_enough = box->width() >= kolvento::CaptionWidth(box->windowTitle());
    box_caption = box->windowTitle();
    box_width = box->width();
    saved = Save(ScreenArea(Form1.frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8)),
                 out.filePath("kolvento-completion.png")) &&
            saved;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  box_watch.start(20);

  QElapsedTimer run_time;
  run_time.start();
  QTest::mouseClick(start, Qt::LeftButton);  // returns once the box is closed
  const qint64 run_ms = run_time.elapsed();
  mid_run.stop();
  QTest::qWait(200);
  saved = Save(ScreenArea(Form1.frameGeometry()), out.filePath("kolvento-after-run.png")) && saved;

  using kolvento::OutputMode;
  const std::string_view name =
      kolvento::OutputFileName(with_recordings ? OutputMode::kWithRecordings : OutputMode::kPlain);
  const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  std::printf("run of %d calls (%s): mid-run shot at call %d, input blocked then: %s; box: \"%s\"; %s %lld bytes\n",
              count, with_recordings ? "with recordings" : "plain", position_mid_run, blocked_mid_run ? "yes" : "no",
              qPrintable(box_text), qPrintable(file), static_cast<long long>(QFileInfo(file).size()));
  std::printf(
      "%lld ms from the click to the box closed; events handled %d times during the run, at most %lld ms "
      "apart between calls and %lld ms across the closing of the file; the progress bar painted %d times\n",
      static_cast<long long>(run_ms), passes, static_cast<long long>(longest_gap_ms),
      static_cast<long long>(closing_ms), progress_paints.count());
  if (!saved) return Fail("a screenshot is missing");
  if (position_mid_run < 0 || position_mid_run >= count || !blocked_mid_run) return Fail("no shot during the run");
  if (box_text != QStringLiteral("Plik wygenerowany.")) return Fail("no completion box");
  // Under a window manager its title bar shows the caption, seed and all.
  if (!box_wide_enough) {
    return Fail(
        qPrintable(QStringLiteral("the completion box is %1 px wide, less than its caption \"%2\" needs (%3 px)")
                       .arg(box_width)
                       .arg(box_caption)
                       .arg(kolvento::CaptionWidth(box_caption))));
  }
  if (progress->value() != count || !QFileInfo(file).isFile()) return Fail("the run did not complete");
  return 0;
}
