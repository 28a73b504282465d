#include "ui/caption_placement.h"

#include <QFont>
#include <QWidget>
#include <algorithm>

namespace kolvento {

void PlaceCaptioned(QWidget* control, const QRect& designed) {
  QSize needed = control->sizeHint();
  if (needed.width() > designed.width()) {
    // Text widths do not scale exactly with the stretch (hinting, rounding):
    // condense a step at a time until the caption fits or the limit is met.
    QFont font = control->font();
    const int first = std::max(kMinCaptionStretch, 100 * designed.width() / needed.width());
    for (int stretch = first; stretch >= kMinCaptionStretch; --stretch) {
      font.setStretch(stretch);
      control->setFont(font);
      needed = control->sizeHint();
      if (needed.width() <= designed.width()) break;
    }
  }
  QRect placed = designed;
  placed.setWidth(std::max(designed.width(), needed.width()));
  if (needed.height() > designed.height()) {
    placed.setHeight(needed.height());
    placed.moveTop(designed.top() - (needed.height() - designed.height()) / 2);
  }
  control->setGeometry(placed);
}

}  // namespace kolvento
