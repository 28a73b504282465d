#pragma once

#include <QString>

class QMessageBox;

namespace kolvento {

// The width a box needs for a window manager to show its whole caption in
// the title bar: the caption in the title bar's font (bold, as most themes
// draw it), with room for the window's icon and its buttons there.
int CaptionWidth(const QString& caption);

// Makes `box` at least CaptionWidth() of its caption wide. A message box
// sizes itself to its text; the completion box's caption carries the seed,
// which a title bar narrower than the caption would cut short ("Kolvento…05447").
void FitToCaption(QMessageBox& box);

}  // namespace kolvento
