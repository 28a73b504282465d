#include "ui/count_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "run/generation_run.h"
#include "window_rules/typed_count.h"

namespace kolvento {
namespace {

TypedNumber Read(const QString& text, const QString& group_separator, int maximum) {
  return ReadTypedNumber(text.toStdString(), group_separator.toStdString(), maximum);
}

}  // namespace

QString CountText(int value, const QString& group_separator) {
  return QString::fromStdString(GroupedCountText(value, group_separator.toStdString()));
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
  const TypedNumber typed = Read(text, locale().groupSeparator(), maximum());
  if (typed.kind != TypedKind::kNumber) return value();
  return std::min(typed.number, maximum());
}

QValidator::State CountSpinBox::validate(QString& text, int& /*position*/) const {
  const TypedNumber typed = Read(text, locale().groupSeparator(), maximum());
  if (typed.kind == TypedKind::kNotDigits) return QValidator::Invalid;
  if (typed.kind == TypedKind::kEmpty) return QValidator::Intermediate;
  // Typing on past the maximum is let through, so that what was typed is read
  // whole and then capped (fixup), rather than cut to a shorter prefix.
  if (typed.number < minimum() || typed.number > maximum()) return QValidator::Intermediate;
  return QValidator::Acceptable;
}

// A number over the maximum becomes the maximum; any other text that is not a
// count is left alone and gives way to the last count.
void CountSpinBox::fixup(QString& text) const {
  const TypedNumber typed = Read(text, locale().groupSeparator(), maximum());
  if (typed.kind == TypedKind::kNumber && typed.number > maximum()) text = textFromValue(maximum());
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
