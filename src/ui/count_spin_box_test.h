#pragma once

// The Qt Test class of count_spin_box_test.cpp, in a header of its own so
// that moc's output is compiled apart from the tests.
#include <QObject>

class QLineEdit;
namespace kolvento {
class CountSpinBox;
}

class CountSpinBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void designSettings();

  void countText_data();
  void countText();

  // The arrows and the arrow keys, next to and at the ends of the range.
  void steps_data();
  void steps();

  void pageKeysDoNotStep();

  // Held down, the arrow repeats one step at a time and stops at the end.
  void heldArrowRepeatsBySingleSteps();

  // The group separator is the locale's, from 1000 up, also where the locale
  // itself would leave four digits ungrouped.
  void groupedInLocale_data();
  void groupedInLocale();

  // Whatever stands in Edit1 when the count is read: a whole number from 1 to
  // 10000 becomes the count, a larger one 10000, anything else gives way to
  // the last count.
  void readCount_data();
  void readCount();

  // Typing refuses what cannot be part of a count, and keeps every digit.
  void typedKeys_data();
  void typedKeys();

  // Leaving the box settles a number past the maximum as 10000 too.
  void focusOutCapsTheCount();

 private:
  kolvento::CountSpinBox* box_ = nullptr;
  QLineEdit* edit_ = nullptr;
};
