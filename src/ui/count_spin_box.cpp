#include "ui/count_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <optional>

#include "run/generation_run.h"

namespace kolvento {
namespace {

// The digits of `text` with group separators and spaces dropped; nothing when
// any other character is in it. Spaces are dropped too because separators
// such as U+00A0 cannot be typed, so people type an ordinary space instead.
std::optional<QString> DigitsOf(const QString& text, const QString& group_separator) {
  QString rest = text;
  if (!group_separator.isEmpty()) rest.remove(group_separator);
  QString digits;
  for (const QChar c : rest) {
    if (c.isSpace()) continue;
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    digits += c;
  }
  while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
  return digits;
}

// The number that `digits` (no leading zeros) spell, or `maximum` + 1 for any
// number past the maximum, however long.
int NumberOf(const QString& digits, int maximum) {
  const int past = maximum + 1;
  if (digits.size() > QString::number(past).size()) return past;
  return std::min(digits.toInt(), past);
}

}  // namespace

QString CountText(int value, const QString& group_separator) {
  QString digits = QString::number(value);
  if (value < 1000) return digits;
  const qsizetype lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  QString grouped = digits.left(lead);
  for (qsizetype i = lead; i < digits.size(); i += 3) grouped += group_separator + digits.mid(i, 3);
  return grouped;
}

CountSpinBox::CountSpinBox(QWidget* parent) : QSpinBox(parent) {
  setObjectName(QStringLiteral("UpDown1"));
  lineEdit()->setObjectName(QStringLiteral("Edit1"));
  setRange(kMinCount, kMaxWindowCount);
  setSingleStep(1);
  setWrapping(false);
  // One step per repeat while an arrow is held, however long.
  setAccelerated(false);
  // The count changes only when it is read (a click on "Start", an arrow, the
  // box losing focus), never half-way through typing.
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setValue(100);
}

int CountSpinBox::ReadCount() {
  interpretText();
  return value();
}

QString CountSpinBox::textFromValue(int value) const { return CountText(value, locale().groupSeparator()); }

int CountSpinBox::valueFromText(const QString& text) const {
  const std::optional<QString> digits = DigitsOf(text, locale().groupSeparator());
  if (!digits || digits->isEmpty()) return value();
  return std::min(NumberOf(*digits, maximum()), maximum());
}

QValidator::State CountSpinBox::validate(QString& text, int& /*position*/) const {
  const std::optional<QString> digits = DigitsOf(text, locale().groupSeparator());
  if (!digits) return QValidator::Invalid;
  if (digits->isEmpty()) return QValidator::Intermediate;
  const int number = NumberOf(*digits, maximum());
  // Typing on past the maximum is let through, so that what was typed is read
  // whole and then capped (fixup), rather than cut to a shorter prefix.
  if (number < minimum() || number > maximum()) return QValidator::Intermediate;
  return QValidator::Acceptable;
}

// A number over the maximum becomes the maximum; any other text that is not a
// count is left alone and gives way to the last count.
void CountSpinBox::fixup(QString& text) const {
  const std::optional<QString> digits = DigitsOf(text, locale().groupSeparator());
  if (digits && !digits->isEmpty() && NumberOf(*digits, maximum()) > maximum()) text = textFromValue(maximum());
}

void CountSpinBox::keyPressEvent(QKeyEvent* event) {
  // Only the up and down arrows step the count; the page keys would jump by 10.
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  QSpinBox::keyPressEvent(event);
}

}  // namespace kolvento
