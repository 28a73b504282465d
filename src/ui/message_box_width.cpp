#include "ui/message_box_width.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace kolvento {
namespace {

// The icon and the buttons of a title bar (minimise, maximise, close) and
// its margins, in heights of its font: about square, one each, and two more.
constexpr int kTitleBarRoom = 6;

}  // namespace

int CaptionWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics title(font);
  return title.horizontalAdvance(caption) + kTitleBarRoom * title.height();
}

void FitToCaption(QMessageBox& box) {
  // A message box takes no minimum width from outside; a spacer across the
  // bottom of its grid is the width its layout keeps to.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace kolvento
