#pragma once

#include <QSpinBox>

namespace kolvento {

// The count of a run, 1 to 10000: the up-down control `UpDown1` with its own
// line edit `Edit1` as the box the user types into.
//
// The text shows the count grouped by thousands with the locale's group
// separator from 1000 up ("1 000", "10 000"), also in locales that would leave
// a four-digit number ungrouped. Typing accepts digits and group separators
// only. When the count is next read, a text that is a whole number from 1 to
// 10000 becomes the count, and a larger whole number becomes 10000; any other
// text (empty, 0) leaves the last count in place and is replaced by it, so the
// count handed to a run and the text shown afterwards always agree.
class CountSpinBox final : public QSpinBox {
  Q_OBJECT

 public:
  explicit CountSpinBox(QWidget* parent = nullptr);

  // Settles what the user typed and returns the count, always 1 to 10000.
  int ReadCount();

 protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& position) const override;
  void fixup(QString& text) const override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The count's text for `value`, grouped by thousands with `group_separator`.
QString CountText(int value, const QString& group_separator);

}  // namespace kolvento
