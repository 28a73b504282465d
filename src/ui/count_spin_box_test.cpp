// UpDown1 and Edit1: the count's range, its arrows and keys, its grouped text
// and what typed text becomes.
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>

#include "ui/count_spin_box.h"
#include "ui/count_spin_box_test.h"

using kolvento::CountSpinBox;
using kolvento::CountText;

namespace {

// Where the up or down arrow of `box` is drawn, in its own coordinates.
QPoint ArrowCentre(const QSpinBox& box, QStyle::SubControl arrow) {
  // Asks the style itself for the arrow's rectangle, so that the clicks land on it whatever style
  // draws the box. The option is filled by hand because the spin box's own initStyleOption is
  // protected.
  QStyleOptionSpinBox option;
  option.initFrom(&box);
  option.rect = box.rect();
  option.frame = box.hasFrame();
  option.buttonSymbols = box.buttonSymbols();
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  return box.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &box).center();
}

// Built from its code point, since in a literal it would look just like an ordinary space.
const QString kNbsp = QString(QChar(0x00A0));

}  // namespace

// Qt Test calls this before every test function and again for each data row, so each starts from a
// new box at 100 and no typed text carries over. The fixed US locale makes the comma the expected
// separator on every desktop.
void CountSpinBoxTest::init() {
  box_ = new CountSpinBox;
  box_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  box_->show();
  QVERIFY(QTest::qWaitForWindowExposed(box_));
  edit_ = box_->findChild<QLineEdit*>(QStringLiteral("Edit1"));
  QVERIFY(edit_ != nullptr);
}

// Also destroys the line edit, which is the box's child; edit_ must not be used again until init()
// has set it anew.
void CountSpinBoxTest::cleanup() { delete box_; }

// The range is written out as numbers rather than taken from the constants the constructor uses,
// so a change to those constants shows up here.
void CountSpinBoxTest::designSettings() {
  QCOMPARE(box_->objectName(), QStringLiteral("UpDown1"));
  QCOMPARE(box_->minimum(), 1);
  QCOMPARE(box_->maximum(), 10000);
  QCOMPARE(box_->value(), 100);
  QCOMPARE(box_->singleStep(), 1);
  QVERIFY(!box_->wrapping());
  QVERIFY(!box_->isAccelerated());
  QCOMPARE(edit_->text(), QStringLiteral("100"));
}

void CountSpinBoxTest::countText_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QString>("text");
  QTest::newRow("one digit") << 1 << ","
                             << "1";
  QTest::newRow("999: below a thousand, never grouped") << 999 << ","
                                                        << "999";
  QTest::newRow("1000: grouped from a thousand up") << 1000 << ","
                                                    << "1,000";
  // The explicit QString keeps the streamed type equal to the column's, even where + yields a
  // QStringBuilder expression instead of a string.
  QTest::newRow("no-break space, as in Polish") << 1000 << kNbsp << QString("1" + kNbsp + "000");
  QTest::newRow("four digits") << 9999 << "."
                               << "9.999";
  QTest::newRow("the maximum") << 10000 << ","
                               << "10,000";
}

void CountSpinBoxTest::countText() {
  QFETCH(int, value);
  QFETCH(QString, separator);
  QFETCH(QString, text);
  QCOMPARE(CountText(value, separator), text);
}

// The starts sit at or next to the ends of the range and the change of grouping at 1000, with 100
// as the ordinary case. The text column shows that a step also rewrites the text, as in 1000 to
// 999, where the comma goes.
void CountSpinBoxTest::steps_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<bool>("use_mouse");
  QTest::addColumn<bool>("up");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("text");
  QTest::newRow("up key from 100") << 100 << false << true << 101 << "101";
  QTest::newRow("down key from 100") << 100 << false << false << 99 << "99";
  QTest::newRow("up key at 10000 stays") << 10000 << false << true << 10000 << "10,000";
  QTest::newRow("down key at 1 stays, no wrap") << 1 << false << false << 1 << "1";
  QTest::newRow("up arrow from 9999") << 9999 << true << true << 10000 << "10,000";
  QTest::newRow("up arrow at 10000 stays, no wrap") << 10000 << true << true << 10000 << "10,000";
  QTest::newRow("down arrow from 2") << 2 << true << false << 1 << "1";
  QTest::newRow("down arrow at 1 stays") << 1 << true << false << 1 << "1";
  QTest::newRow("down key 1000 to 999") << 1000 << false << false << 999 << "999";
}

void CountSpinBoxTest::steps() {
  QFETCH(int, start);
  QFETCH(bool, use_mouse);
  QFETCH(bool, up);
  QFETCH(int, count);
  QFETCH(QString, text);
  box_->setValue(start);
  if (use_mouse) {
    QTest::mouseClick(box_, Qt::LeftButton, {}, ArrowCentre(*box_, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown));
  } else {
    // Sent to the inner line edit, where the user's keys arrive. It does not handle up and down
    // itself, so they pass to its parent, the box, which steps.
    QTest::keyClick(edit_, up ? Qt::Key_Up : Qt::Key_Down);
  }
  QCOMPARE(box_->value(), count);
  QCOMPARE(edit_->text(), text);
}

void CountSpinBoxTest::pageKeysDoNotStep() {
  QTest::keyClick(edit_, Qt::Key_PageUp);
  QTest::keyClick(edit_, Qt::Key_PageDown);
  QCOMPARE(box_->value(), 100);
}

void CountSpinBoxTest::heldArrowRepeatsBySingleSteps() {
  box_->setValue(9996);
  // Attached after setValue, so that the starting 9996 is not among the recorded changes.
  QSignalSpy changes(box_, &QSpinBox::valueChanged);
  const QPoint up = ArrowCentre(*box_, QStyle::SC_SpinBoxUp);
  QTest::mousePress(box_, Qt::LeftButton, {}, up);
  // Keeps the event loop running while the button is down, which lets the box's repeat timer make
  // the four steps from 9996 to 10000; ten seconds is the limit, not the usual wait.
  QTRY_COMPARE_WITH_TIMEOUT(box_->value(), 10000, 10000);
  QTest::qWait(400);  // still held at the maximum: no wrap to 1
  QTest::mouseRelease(box_, Qt::LeftButton, {}, up);
  QCOMPARE(box_->value(), 10000);
  QList<int> seen;
  for (const QList<QVariant>& change : changes) seen << change.at(0).toInt();
  // The whole sequence is compared, not just the final value: accelerated repeats would leave out
  // numbers, and wrapping would add a 1 after 10000.
  QCOMPARE(seen, (QList<int>{9997, 9998, 9999, 10000}));
}

void CountSpinBoxTest::groupedInLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("thousand");
  QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,000";
  QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland) << QString("1" + kNbsp + "000");
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1.000";
}

void CountSpinBoxTest::groupedInLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QString, thousand);
  box_->setLocale(locale);
  // Starting at 999 makes the key press produce the first grouped text, so it is formed by
  // textFromValue with the locale just set.
  box_->setValue(999);
  QTest::keyClick(edit_, Qt::Key_Up);
  QCOMPARE(edit_->text(), thousand);
  // And the grouped text reads back as the same count.
  QCOMPARE(box_->ReadCount(), 1000);
  QCOMPARE(edit_->text(), thousand);
}

// Rows expecting 37 are those whose text is no count, as readCount() sets 37 beforehand. With "0",
// validate answers Intermediate and fixup changes nothing, so the last count returns. With
// "10001", fixup puts "10,000" in its place, which is then accepted and read as 10000.
void CountSpinBoxTest::readCount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("shown");
  QTest::newRow("a small number") << "7" << 7 << "7";
  QTest::newRow("four digits, shown grouped") << "2500" << 2500 << "2,500";
  QTest::newRow("grouped by the locale") << "2,500" << 2500 << "2,500";
  QTest::newRow("grouped by a space") << "2 500" << 2500 << "2,500";
  QTest::newRow("grouped by a no-break space") << QString("2" + kNbsp + "500") << 2500 << "2,500";
  QTest::newRow("spaces around") << " 42 " << 42 << "42";
  QTest::newRow("leading zeros") << "0042" << 42 << "42";
  QTest::newRow("the maximum") << "10000" << 10000 << "10,000";
  QTest::newRow("the minimum") << "1" << 1 << "1";
  QTest::newRow("empty: the last count") << "" << 37 << "37";
  QTest::newRow("zero: the last count") << "0" << 37 << "37";
  QTest::newRow("over the maximum: the maximum") << "10001" << 10000 << "10,000";
  QTest::newRow("grouped, over the maximum: the maximum") << "20,000" << 10000 << "10,000";
  // This is beyond the largest 32-bit int, 2147483647, yet must count as too large a number and
  // not as unreadable text, which would give 37.
  QTest::newRow("far over, past int: the maximum") << "99999999999" << 10000 << "10,000";
  QTest::newRow("over, after leading zeros: the maximum") << "000010001" << 10000 << "10,000";
  QTest::newRow("negative: the last count") << "-5" << 37 << "37";
  QTest::newRow("letters: the last count") << "abc" << 37 << "37";
  QTest::newRow("digits and a letter: the last count") << "12x3" << 37 << "37";
  // The separator here is the comma, so the dot is no part of a grouped number; dropping it would
  // read the text as 125.
  QTest::newRow("a fraction: the last count") << "12.5" << 37 << "37";
}

void CountSpinBoxTest::readCount() {
  QFETCH(QString, text);
  QFETCH(int, count);
  QFETCH(QString, shown);
  // No row's text stands for 37, so that result can only mean that the previous count was kept.
  box_->setValue(37);
  edit_->setText(text);  // as a paste would, past the typing check
  QCOMPARE(box_->ReadCount(), count);
  QCOMPARE(box_->value(), count);
  QCOMPARE(edit_->text(), shown);
}

// The typed column is what the line edit holds after the keys and before the count is read; shown
// is what replaces it afterwards.
void CountSpinBoxTest::typedKeys_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("shown");
  // After "4", the text "4a" is Invalid to validate, so the line edit keeps "4", and the 5 then
  // makes "45".
  QTest::newRow("a letter is refused") << "4a5"
                                       << "45" << 45 << "45";
  QTest::newRow("a minus sign is refused") << "-12"
                                           << "12" << 12 << "12";
  // At the fifth digit the number passes 10000, which validate calls Intermediate and not Invalid;
  // otherwise the last 1 would be refused and 1000 would be read.
  QTest::newRow("10001: every digit kept, read as 10000") << "10001"
                                                          << "10001" << 10000 << "10,000";
  QTest::newRow("99999: not its prefix 9999") << "99999"
                                              << "99999" << 10000 << "10,000";
  QTest::newRow("20000: not its prefix 2000") << "20000"
                                              << "20000" << 10000 << "10,000";
  QTest::newRow("ten digits") << "1234567890"
                              << "1234567890" << 10000 << "10,000";
}

void CountSpinBoxTest::typedKeys() {
  QFETCH(QString, keys);
  QFETCH(QString, typed);
  QFETCH(int, count);
  QFETCH(QString, shown);
  box_->setValue(37);
  // The first key replaces the selected "37"; without this the keys would be added to it.
  edit_->selectAll();
  QTest::keyClicks(edit_, keys);
  // Must come before ReadCount, which rewrites the text and would hide which keys were let
  // through.
  QCOMPARE(edit_->text(), typed);
  QCOMPARE(box_->ReadCount(), count);
  QCOMPARE(edit_->text(), shown);
}

void CountSpinBoxTest::focusOutCapsTheCount() {
  // A second window, so that the box has somewhere to lose the focus to.
  QLineEdit other;
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  box_->activateWindow();
  // Focus follows the active window, so each activation is awaited before the test relies on it.
  QVERIFY(QTest::qWaitForWindowActive(box_));
  edit_->setFocus();
  edit_->selectAll();
  QTest::keyClicks(edit_, "12345");
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  // ReadCount is not called here: losing the focus alone makes the box interpret "12345", which
  // fixup turns into the maximum. The check is retried because the focus change may still be on
  // its way.
  QTRY_COMPARE(edit_->text(), QStringLiteral("10,000"));
  QCOMPARE(box_->value(), 10000);
}

QTEST_MAIN(CountSpinBoxTest)
