// Form1 driven through its real widgets: its initial state, runs in both
// modes, input during a run, and the message boxes. Each test works in a
// fresh temporary directory, the directory a run writes into.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <functional>
#include <memory>

#include "run/generation_run.h"
#include "synthesis/generated_calls.h"
#include "test_support/fake_file_system.h"
#include "ui/Unit1.h"
#include "ui/qt_polish_texts.h"
#include "ui/quit_signals.h"
#include "ui/window_test.h"
#include "ui/window_texts.h"

using kolvento::MessageIcon;
using kolvento::TForm1;

namespace {

// A click queued for `target`, to be handled by whoever handles events next.
void PostClick(QWidget* target) {
  const QPoint centre = target->rect().center();
  QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre),
                                                      Qt::LeftButton, Qt::LeftButton, {}));
  QCoreApplication::postEvent(
      target, new QMouseEvent(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton, {}, {}));
}

// The completion box's caption carries the run's seed; MakeForm keeps the
// number in seeds_ and leaves "N" in its place.
const Message kDone{"Plik wygenerowany.", "Kolvento – ziarno N", MessageIcon::kInformation};
const QRegularExpression kSeedCaption(QStringLiteral("^Kolvento – ziarno (\\d+)$"));
const Message kCannotCreate{"Nie można utworzyć pliku.", "Błąd", MessageIcon::kError};
const Message kCannotWrite{"Nie można zapisać pliku.", "Błąd", MessageIcon::kError};

// Offsets in the 512-byte call record.
constexpr int kRecordSize = 512;
constexpr int kKindOffset = 22;
constexpr int kRecordingLengthOffset = 211;

quint32 LittleEndian32(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

// The number of entries of a file with recordings when each record is followed
// by the WAV image of the length it gives, to the last byte; -1 otherwise.
// Reads only the records and the WAV headers, so a file of any size will do.
int WholeEntriesWithRecordings(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  int entries = 0;
  qint64 at = 0;
  while (at < file.size()) {
    if (!file.seek(at)) return -1;
    const QByteArray head = file.read(kRecordSize + 12);
    if (head.size() != kRecordSize + 12 || static_cast<quint8>(head[kKindOffset]) > 1) return -1;
    const quint32 length = LittleEndian32(head, kRecordingLengthOffset);
    if (head.mid(kRecordSize, 4) != "RIFF" || LittleEndian32(head, kRecordSize + 4) != length - 8) return -1;
    at += kRecordSize + length;
    ++entries;
  }
  return at == file.size() ? entries : -1;
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Runs `action` once, from the event handling of the run under way, when
// `ready` first holds; checked on every pass of the event loop.
class DuringRun {
 public:
  DuringRun(std::function<bool()> ready, std::function<void()> action)
      : ready_(std::move(ready)), action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (done_ || !ready_()) return;
      done_ = true;
      timer_.stop();
      action_();
    });
    timer_.start(0);
  }
  bool done() const { return done_; }

 private:
  std::function<bool()> ready_;
  std::function<void()> action_;
  QTimer timer_;
  bool done_ = false;
};

// The style at hand, with icons on the buttons of dialogs.
class ButtonIconsStyle final : public QProxyStyle {
 public:
  explicit ButtonIconsStyle(const QString& base) : QProxyStyle(base) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

// As the program does: Qt's own texts in Polish, whatever the locale (the
// test runs under LC_ALL=C).
void WindowTest::initTestCase() { QVERIFY(kolvento::InstallQtPolishTexts(*QCoreApplication::instance())); }

void WindowTest::init() {
  work_ = std::make_unique<QTemporaryDir>();
  QVERIFY(work_->isValid());
  previous_dir_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(work_->path()));
  messages_.clear();
  seeds_.clear();
  MakeForm(kolvento::SystemFileSystem());
}

void WindowTest::cleanup() {
  form_.reset();
  QDir::setCurrent(previous_dir_);
  work_.reset();
}

void WindowTest::MakeForm(kolvento::FileSystem& file_system) {
  form_ = std::make_unique<TForm1>(file_system);
  form_->SetMessageShower(
      [this](const QString& text, const QString& caption, MessageIcon icon) { Record(text, caption, icon); });
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowTest::Record(const QString& text, const QString& caption, MessageIcon icon) {
  const QRegularExpressionMatch seed = kSeedCaption.match(caption);
  if (!seed.hasMatch()) {
    messages_.push_back({text, caption, icon});
    return;
  }
  seeds_.push_back(seed.captured(1).toUInt());
  messages_.push_back({text, QStringLiteral("Kolvento – ziarno N"), icon});
}

template <typename T>
T* WindowTest::Find(const char* name) {
  T* found = form_->findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) qFatal("no control named %s", name);
  return found;
}

QPushButton* WindowTest::Button1() { return Find<QPushButton>("Button1"); }

QLabel* WindowTest::Label1() { return Find<QLabel>("Label1"); }

QLineEdit* WindowTest::Edit1() { return Find<QLineEdit>("Edit1"); }

QSpinBox* WindowTest::UpDown1() { return Find<QSpinBox>("UpDown1"); }

QCheckBox* WindowTest::CheckBox1() { return Find<QCheckBox>("CheckBox1"); }

QProgressBar* WindowTest::ProgressBar1() { return Find<QProgressBar>("ProgressBar1"); }

void WindowTest::TypeCount(const QString& text) {
  Edit1()->selectAll();
  QTest::keyClicks(Edit1(), text);
}

void WindowTest::ClickStart() { QTest::mouseClick(Button1(), Qt::LeftButton); }

void WindowTest::initialState() {
  QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
  QCOMPARE(form_->windowTitle(), QStringLiteral("Kolvento"));
  QCOMPARE(form_->size(), QSize(428, 73));
  QCOMPARE(form_->minimumSize(), QSize(428, 73));
  QCOMPARE(form_->maximumSize(), QSize(428, 73));
  const Qt::WindowFlags flags = form_->windowFlags();
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);  // a normal window, on the taskbar
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!form_->windowIcon().pixmap(32).isNull());
  QCOMPARE(form_->font().pointSize(), 8);

  QCOMPARE(Button1()->text(), QStringLiteral("Start"));
  QCOMPARE(Label1()->text(), QStringLiteral("Ile rozmów ?"));
  QCOMPARE(Edit1()->text(), QStringLiteral("100"));
  QCOMPARE(UpDown1()->value(), 100);
  QCOMPARE(UpDown1()->minimum(), 1);
  QCOMPARE(UpDown1()->maximum(), 10000);
  QCOMPARE(CheckBox1()->text(), QStringLiteral("Z nagraniami ?"));
  QVERIFY(!CheckBox1()->isChecked());
  QCOMPARE(ProgressBar1()->orientation(), Qt::Horizontal);
  QCOMPARE(ProgressBar1()->minimum(), 0);
  QCOMPARE(ProgressBar1()->maximum(), 100);
  QCOMPARE(ProgressBar1()->value(), 0);
  QVERIFY(!form_->InputBlocked());
}

// The designed rectangles, in pixels of the client area, at 96 dpi. The
// window's font fits the captions into their designed widths; a captioned
// control may be taller than designed, about the same centre, when the font
// needs it, but never narrower or shorter than its caption.
void WindowTest::controlGeometry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("designed");
  QTest::addColumn<bool>("may_grow");
  QTest::newRow("Button1") << "Button1" << QRect(8, 8, 65, 25) << false;
  QTest::newRow("Label1") << "Label1" << QRect(88, 12, 60, 13) << true;
  QTest::newRow("Edit1 with UpDown1 flush right") << "UpDown1" << QRect(160, 8, 49 + 16, 21) << false;
  QTest::newRow("CheckBox1") << "CheckBox1" << QRect(240, 12, 97, 17) << true;
  QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(8, 40, 409, 17) << false;
}

void WindowTest::controlGeometry() {
  QFETCH(QString, name);
  QFETCH(QRect, designed);
  QFETCH(bool, may_grow);
  const QWidget* control = form_->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  const QRect placed = control->geometry();
  if (!may_grow) {
    QCOMPARE(placed, designed);
    return;
  }
  QCOMPARE(placed.left(), designed.left());
  QVERIFY(qAbs(placed.center().y() - designed.center().y()) <= 1);
  QCOMPARE(placed.width(), designed.width());
  QVERIFY(placed.height() >= designed.height());
  // Fitted by the window's font as it is, not by condensing it.
  QVERIFY2(control->font().stretch() == QFont::AnyStretch || control->font().stretch() == QFont::Unstretched,
           qPrintable(QStringLiteral("condensed to fit, in %1").arg(QFontInfo(control->font()).family())));
  QVERIFY2(placed.width() >= control->sizeHint().width(), "the caption would be cut");
  QVERIFY2(placed.height() >= control->sizeHint().height(), "the caption would be cut");
  QVERIFY(form_->rect().contains(placed));
}

// "Ile rozmów ?" ends at least the designed 12 px before the count box.
void WindowTest::labelKeepsItsGapBeforeTheCount() {
  QCOMPARE(form_->logicalDpiX(), 96);
  const int label_right = Label1()->geometry().left() + Label1()->sizeHint().width();
  QVERIFY(label_right <= Label1()->geometry().right() + 1);
  QVERIFY2(UpDown1()->geometry().left() - label_right >= 12,
           qPrintable(QStringLiteral("gap of %1 px").arg(UpDown1()->geometry().left() - label_right)));
}

void WindowTest::tabOrder() {
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QVERIFY(Button1()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(Edit1()->hasFocus() || UpDown1()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(CheckBox1()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(Button1()->hasFocus());
}

void WindowTest::returnOnFocusedStartRuns_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int{Qt::Key_Return};
  QTest::newRow("Enter, on the keypad") << int{Qt::Key_Enter};
  QTest::newRow("Space") << int{Qt::Key_Space};
}

void WindowTest::returnOnFocusedStartRuns() {
  QFETCH(int, key);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  TypeCount("30");
  Button1()->setFocus();
  const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

  QTest::keyClick(Button1(), static_cast<Qt::Key>(key), modifiers);

  QCOMPARE(messages_, QList<Message>{kDone});
  QCOMPARE(ReadFile("Rozmowy.XR6").size(), qsizetype{30} * kRecordSize);

  // A key held down after the run: its repeats start no second run.
  QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), /*autorep=*/true);
  QCoreApplication::sendEvent(Button1(), &repeat);
  QCOMPARE(messages_.size(), 1);
}

void WindowTest::runWritesTheFileOfItsMode_data() {
  QTest::addColumn<bool>("with_recordings");
  QTest::addColumn<int>("count");
  QTest::newRow("plain: Rozmowy.XR6") << false << 37;
  QTest::newRow("with recordings: Rozmowy.XA6") << true << 60;
}

void WindowTest::runWritesTheFileOfItsMode() {
  QFETCH(bool, with_recordings);
  QFETCH(int, count);
  TypeCount(QString::number(count));
  if (with_recordings) QTest::mouseClick(CheckBox1(), Qt::LeftButton);
  QCOMPARE(CheckBox1()->isChecked(), with_recordings);

  ClickStart();

  QCOMPARE(messages_, QList<Message>{kDone});
  QCOMPARE(ProgressBar1()->maximum(), count);
  QCOMPARE(ProgressBar1()->value(), count);
  // The window keeps what the user set.
  QCOMPARE(Edit1()->text(), QString::number(count));
  QCOMPARE(CheckBox1()->isChecked(), with_recordings);

  const QString name = with_recordings ? "Rozmowy.XA6" : "Rozmowy.XR6";
  const QString other = with_recordings ? "Rozmowy.XR6" : "Rozmowy.XA6";
  QVERIFY(!QFile::exists(other));
  const QByteArray bytes = ReadFile(name);

  // The seed in the caption makes the same file again.
  QCOMPARE(seeds_.size(), 1);
  kolvento::GeneratedCalls again(seeds_.front(),
                                 with_recordings ? kolvento::OutputMode::kWithRecordings : kolvento::OutputMode::kPlain,
                                 {0, count});
  QByteArray remade;
  std::vector<std::uint8_t> piece(65536);
  for (kolvento::ReadResult read = again.Read(piece); read.count > 0; read = again.Read(piece)) {
    remade.append(reinterpret_cast<const char*>(piece.data()), static_cast<qsizetype>(read.count));
  }
  QVERIFY(bytes == remade);

  if (!with_recordings) {
    QCOMPARE(bytes.size(), qsizetype{count} * kRecordSize);
    for (qsizetype at = 0; at < bytes.size(); at += kRecordSize) {
      QVERIFY(static_cast<quint8>(bytes[at + kKindOffset]) <= 3);
      QCOMPARE(LittleEndian32(bytes, at + kRecordingLengthOffset), 0u);
    }
    return;
  }
  // Entries of kinds 0 and 1 only, each its record and then its WAV image of
  // the length the record gives, to the last byte of the file.
  int entries = 0;
  qsizetype at = 0;
  while (at < bytes.size()) {
    QVERIFY(at + kRecordSize <= bytes.size());
    QVERIFY(static_cast<quint8>(bytes[at + kKindOffset]) <= 1);
    const quint32 length = LittleEndian32(bytes, at + kRecordingLengthOffset);
    QVERIFY(length > 46);
    const qsizetype wav = at + kRecordSize;
    QCOMPARE(bytes.mid(wav, 4), QByteArray("RIFF"));
    QCOMPARE(LittleEndian32(bytes, wav + 4), length - 8);
    QCOMPARE(bytes.mid(wav + 8, 4), QByteArray("WAVE"));
    at = wav + length;
    ++entries;
  }
  QCOMPARE(at, bytes.size());
  QVERIFY(entries >= 1);
  QVERIFY(entries <= count);
}

void WindowTest::typedTextIsTheCountOfTheRun_data() {
  QTest::addColumn<bool>("pasted");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("shown");
  const QString maximum = "10" + QLocale().groupSeparator() + "000";
  QTest::newRow("a number typed") << false << "7" << 7 << "7";
  QTest::newRow("10001 typed: 10000 calls, not 1000") << false << "10001" << 10000 << maximum;
  QTest::newRow("99999 typed: 10000 calls, not 9999") << false << "99999" << 10000 << maximum;
  QTest::newRow("empty: the last count, 100") << true << "" << 100 << "100";
  QTest::newRow("zero: the last count, 100") << true << "0" << 100 << "100";
  QTest::newRow("pasted over the maximum: the maximum") << true << "20000" << 10000 << maximum;
  QTest::newRow("pasted letters: the last count") << true << "sto" << 100 << "100";
}

void WindowTest::typedTextIsTheCountOfTheRun() {
  QFETCH(bool, pasted);
  QFETCH(QString, text);
  QFETCH(int, count);
  QFETCH(QString, shown);
  if (pasted) {
    Edit1()->setText(text);  // past the typing check
  } else {
    TypeCount(text);
    QCOMPARE(Edit1()->text(), text);
  }
  ClickStart();
  QCOMPARE(messages_, QList<Message>{kDone});
  QCOMPARE(ProgressBar1()->maximum(), count);
  QCOMPARE(ReadFile("Rozmowy.XR6").size(), qsizetype{count} * kRecordSize);
  QCOMPARE(Edit1()->text(), shown);
}

// Clicks on "Start", keys, the check box and close requests, made while the
// run is under way, neither act then nor queue up to act after it.
void WindowTest::inputDuringRunIsDiscarded() {
  constexpr int kCount = 400;
  TypeCount(QString::number(kCount));
  Button1()->setFocus();
  int position_when_injected = -1;
  bool blocked_when_injected = false;
  bool close_accepted = true;
  DuringRun inject([&] { return ProgressBar1()->value() >= 1; },
                   [&] {
                     position_when_injected = ProgressBar1()->value();
                     blocked_when_injected = form_->InputBlocked();
                     // Sent to the widgets, and through the window as the window system would.
                     QTest::mouseClick(Button1(), Qt::LeftButton);
                     for (QWidget* target : {static_cast<QWidget*>(Button1()), static_cast<QWidget*>(CheckBox1())}) {
                       QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                                         target->mapTo(form_.get(), target->rect().center()));
                     }
                     QTest::keyClick(Button1(), Qt::Key_Space);
                     QTest::keyClick(Edit1(), Qt::Key_Up);
                     QTest::keyClick(CheckBox1(), Qt::Key_Space);
                     // Queued, to be handled by the run's own event handling.
                     PostClick(Button1());
                     QCoreApplication::postEvent(form_->windowHandle(), new QCloseEvent);
                     close_accepted = form_->close();
                   });

  ClickStart();

  QVERIFY(inject.done());
  QVERIFY2(position_when_injected < kCount, "the input came after the run");
  QVERIFY(blocked_when_injected);
  QVERIFY(!close_accepted);
  QVERIFY(form_->isVisible());
  QCOMPARE(messages_, QList<Message>{kDone});
  QCOMPARE(UpDown1()->value(), kCount);
  QCOMPARE(Edit1()->text(), QString::number(kCount));
  QVERIFY(!CheckBox1()->isChecked());
  QCOMPARE(form_->focusWidget(), Button1());  // not even the focus moved
  QCOMPARE(ReadFile("Rozmowy.XR6").size(), qsizetype{kCount} * kRecordSize);
  QVERIFY(!QFile::exists("Rozmowy.XA6"));

  // Nothing left over starts a second run.
  QTest::qWait(300);
  QCOMPARE(messages_.size(), 1);
  QCOMPARE(ProgressBar1()->value(), kCount);

  // And now the window reacts again.
  QTest::keyClick(Edit1(), Qt::Key_Up);
  QCOMPARE(UpDown1()->value(), kCount + 1);
  ClickStart();
  QCOMPARE(messages_.size(), 2);
  QVERIFY(form_->close());
}

// A click that reaches the event queue during the last call, after the run
// handled its events for the last time, is still part of the run.
void WindowTest::inputQueuedAtTheLastCallIsDiscarded() {
  constexpr int kCount = 50;
  TypeCount(QString::number(kCount));
  DuringRun inject([&] { return ProgressBar1()->value() == kCount; },
                   [&] {
                     // Posted from within the run's last event handling, so
                     // handled only after it.
                     PostClick(Button1());
                   });
  ClickStart();
  QVERIFY(inject.done());
  QTest::qWait(300);
  QCOMPARE(messages_, QList<Message>{kDone});
}

// The window takes no input during a run, yet looks exactly as it does idle.
void WindowTest::controlsAreNotGreyedDuringRun() {
  const QList<QWidget*> controls{Button1(), Label1(), UpDown1(), CheckBox1()};
  TypeCount("300");
  Button1()->setFocus();
  QList<QImage> idle;
  for (QWidget* control : controls) idle << control->grab().toImage();

  QList<QImage> running;
  bool blocked = false;
  DuringRun look([&] { return ProgressBar1()->value() >= 1; },
                 [&] {
                   blocked = form_->InputBlocked();
                   for (QWidget* control : controls) {
                     QVERIFY(control->isEnabled());
                     running << control->grab().toImage();
                   }
                 });
  ClickStart();
  QVERIFY(look.done());
  QVERIFY(blocked);
  QCOMPARE(running.size(), controls.size());
  for (qsizetype i = 0; i < controls.size(); ++i) {
    QVERIFY2(running[i] == idle[i], qPrintable(controls[i]->objectName() + " is drawn differently during a run"));
  }
  // The comparison does see greying.
  CheckBox1()->setEnabled(false);
  QVERIFY(CheckBox1()->grab().toImage() != idle[3]);
}

void WindowTest::createFailureLeavesWindowUsable() {
  QVERIFY(QDir().mkdir("Rozmowy.XR6"));
  QSignalSpy blocking(form_.get(), &TForm1::InputBlockedChanged);
  TypeCount("250");

  ClickStart();

  QCOMPARE(messages_, QList<Message>{kCannotCreate});
  QCOMPARE(blocking.size(), 0);  // the window was never disabled
  QCOMPARE(ProgressBar1()->value(), 0);
  QCOMPARE(ProgressBar1()->maximum(), 250);
  QVERIFY(QFileInfo("Rozmowy.XR6").isDir());

  QVERIFY(QDir().rmdir("Rozmowy.XR6"));
  ClickStart();
  QCOMPARE(messages_, (QList<Message>{kCannotCreate, kDone}));
  QCOMPARE(ReadFile("Rozmowy.XR6").size(), qsizetype{250} * kRecordSize);
  QCOMPARE(blocking.size(), 2);
  QVERIFY(!form_->InputBlocked());
}

void WindowTest::writeFailureShowsErrorBox() {
  kolvento::FakeFileSystem disk;
  disk.fail_write_number = 5;
  MakeForm(disk);
  ClickStart();
  QCOMPARE(messages_, QList<Message>{kCannotWrite});
  QVERIFY(disk.files.empty());  // the incomplete file is gone
  QVERIFY(!form_->InputBlocked());
  QCOMPARE(ProgressBar1()->value(), 5);
}

// The boxes themselves: modal, owned by the window, the right icon and
// caption, a single OK button.
void WindowTest::realMessageBoxes_data() {
  QTest::addColumn<bool>("fail_create");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("icon");
  QTest::newRow("completion") << false << "Plik wygenerowany."
                              << "Kolvento – ziarno \\d+" << int{QMessageBox::Information};
  QTest::newRow("cannot create") << true << "Nie można utworzyć pliku."
                                 << "Błąd" << int{QMessageBox::Critical};
}

void WindowTest::realMessageBoxes() {
  QFETCH(bool, fail_create);
  QFETCH(QString, text);
  QFETCH(QString, caption);
  QFETCH(int, icon);
  if (fail_create) QVERIFY(QDir().mkdir("Rozmowy.XR6"));
  form_->SetMessageShower(nullptr);
  TypeCount("20");
  // As under a desktop theme that puts icons on the buttons of dialogs.
  const QString style_name = QApplication::style()->name();
  QApplication::setStyle(new ButtonIconsStyle(style_name));
  const auto restore_style = qScopeGuard([&] { QApplication::setStyle(style_name); });

  QString seen_text, seen_caption;
  int seen_icon = -1;
  QMessageBox::StandardButtons seen_buttons;
  QString seen_ok_text;
  bool seen_ok_icon = true;
  bool seen_modal = false;
  QWidget* seen_owner = nullptr;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || seen_icon != -1) return;
    seen_text = box->text();
    seen_caption = box->windowTitle();
    seen_icon = box->icon();
    seen_buttons = box->standardButtons();
    seen_ok_text = box->button(QMessageBox::Ok)->text();
    seen_ok_icon = !box->button(QMessageBox::Ok)->icon().isNull();
    seen_modal = box->isModal();
    seen_owner = box->parentWidget();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  poll.start(10);

  ClickStart();  // returns once the box is closed

  QVERIFY2(seen_icon != -1, "no box came up");
  QCOMPARE(seen_text, text);
  QVERIFY2(QRegularExpression("^" + caption + "$").match(seen_caption).hasMatch(), qPrintable(seen_caption));
  QCOMPARE(seen_icon, icon);
  QCOMPARE(seen_buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(seen_ok_text, QStringLiteral("OK"));
  QVERIFY2(!seen_ok_icon, "an icon on OK");
  QVERIFY(seen_modal);
  QCOMPARE(seen_owner, form_.get());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// Qt's own entries in the count's context menu, in Polish like the window,
// although the locale (LC_ALL=C) is not.
void WindowTest::countContextMenuIsPolish() {
  QStringList entries;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) entries << action->text().section(QLatin1Char('\t'), 0, 0);  // less the shortcut
    }
    menu->close();
  });
  poll.start(10);
  const QPoint inside = UpDown1()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, UpDown1()->mapToGlobal(inside));
  QCoreApplication::sendEvent(UpDown1(), &event);  // returns once the menu is closed

  const QStringList polish{"&Cofnij", "&Przywróć",         "W&ytnij",       "S&kopiuj",   "&Wklej",
                           "Usuń",    "&Zaznacz wszystko", "Krok do &góry", "Krok w &dół"};
  QCOMPARE(entries, polish);
}

// The Polish the window shows for each message kolvento-cli says too is the
// Polish that the terminal tools' catalog gives for it: one set of words.
void WindowTest::windowWordsAreTheCatalogs() {
  QFile po(QStringLiteral(KOLVENTO_PO_FILE));
  QVERIFY(po.open(QIODevice::ReadOnly | QIODevice::Text));
  QHash<QString, QString> catalog;  // the one-line entries are enough here
  const QRegularExpression entry(QStringLiteral("msgid \"(.*)\"\nmsgstr \"(.*)\"\n"));
  const QString text = QString::fromUtf8(po.readAll());
  for (auto match = entry.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    catalog.insert(found.captured(1), found.captured(2));
  }
  for (const kolvento::window_texts::Words& words : kolvento::window_texts::kSharedWords) {
    QVERIFY2(catalog.contains(QString::fromUtf8(words.english)), words.english);
    QCOMPARE(kolvento::window_texts::Polish(words), catalog.value(QString::fromUtf8(words.english)));
  }
}

// The session asks the program to quit in the middle of a run, or while its
// completion box is open: the run goes on to its end and its box, and then
// the program ends.
void WindowTest::quitDuringRunTakesEffectAfterTheBox_data() {
  QTest::addColumn<bool>("while_box_open");
  QTest::newRow("during the calls") << false;
  QTest::newRow("while the completion box is open") << true;
}

void WindowTest::quitDuringRunTakesEffectAfterTheBox() {
  QFETCH(bool, while_box_open);
  constexpr int kCount = 300;
  TypeCount(QString::number(kCount));
  int position_at_quit = -1;
  DuringRun quit([&] { return !while_box_open && ProgressBar1()->value() >= 1; },
                 [&] {
                   position_at_quit = ProgressBar1()->value();
                   QCoreApplication::quit();
                 });
  int file_size_at_box = -1;
  form_->SetMessageShower([&](const QString& text, const QString& caption, MessageIcon icon) {
    Record(text, caption, icon);
    file_size_at_box = static_cast<int>(QFileInfo("Rozmowy.XR6").size());
    if (while_box_open) QCoreApplication::quit();
  });
  // Should the quit be lost, the loop would never end by itself.
  QTimer give_up;
  give_up.setSingleShot(true);
  connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  give_up.start(20000);
  QTimer::singleShot(0, this, [this] { ClickStart(); });

  const int exit_code = QApplication::exec();

  QCOMPARE(exit_code, 0);
  if (!while_box_open) {
    QVERIFY(quit.done());
    QVERIFY(position_at_quit < kCount);
  }
  QCOMPARE(messages_, QList<Message>{kDone});
  QCOMPARE(file_size_at_box, kCount * kRecordSize);
}

// A signal to end the program is a request to quit: during a run it waits, as
// the session's own does, for the run to end and its box to close; between
// runs it ends the program at once. Either way the exit status names it.
void WindowTest::signalToQuit_data() {
  QTest::addColumn<int>("signal_number");
  QTest::addColumn<bool>("during_run");
  QTest::newRow("SIGTERM during a run of 10000 calls with recordings") << SIGTERM << true;
  QTest::newRow("SIGHUP between runs") << SIGHUP << false;
  QTest::newRow("SIGINT between runs") << SIGINT << false;
}

void WindowTest::signalToQuit() {
  QFETCH(int, signal_number);
  QFETCH(bool, during_run);
  constexpr int kCount = 10000;
  const kolvento::QuitSignals quit_signals;
  int position_at_signal = -1;
  std::unique_ptr<DuringRun> send;
  if (during_run) {
    TypeCount(QString::number(kCount));
    QTest::mouseClick(CheckBox1(), Qt::LeftButton);
    send = std::make_unique<DuringRun>([&] { return ProgressBar1()->value() >= 1; },
                                       [&] {
                                         position_at_signal = ProgressBar1()->value();
                                         ::kill(::getpid(), signal_number);
                                       });
    QTimer::singleShot(0, this, [this] { ClickStart(); });
  } else {
    QTimer::singleShot(0, [signal_number] { ::kill(::getpid(), signal_number); });
  }
  int entries_at_box = -1;
  form_->SetMessageShower([&](const QString& text, const QString& caption, MessageIcon icon) {
    Record(text, caption, icon);
    entries_at_box = WholeEntriesWithRecordings("Rozmowy.XA6");
  });
  QTimer give_up;
  give_up.setSingleShot(true);
  connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  give_up.start(120000);

  const int exit_code = QApplication::exec();

  QCOMPARE(exit_code, 0);
  QCOMPARE(quit_signals.received(), signal_number);
  QCOMPARE(quit_signals.ExitStatus(exit_code), 128 + signal_number);
  if (!during_run) {
    QVERIFY(messages_.isEmpty());
    return;
  }
  QVERIFY(send->done());
  QVERIFY(position_at_signal < kCount);
  QCOMPARE(ProgressBar1()->value(), kCount);
  QCOMPARE(messages_, QList<Message>{kDone});
  QVERIFY(entries_at_box >= 1);
  QVERIFY(entries_at_box <= kCount);
  QCOMPARE(WholeEntriesWithRecordings("Rozmowy.XA6"), entries_at_box);
}

QTEST_MAIN(WindowTest)
