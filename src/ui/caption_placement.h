#pragma once

#include <QRect>

class QWidget;

namespace kolvento {

// Places a captioned control (a label, a check box) at its designed rectangle,
// in pixels of the window. The window's font is chosen so that the captions
// fit as designed; where the desktop lacks that font and a caption needs more
// width, its own font is first condensed (to no less than kMinCaptionStretch
// per cent of its width), so that the gaps of the layout stay as designed, and
// the control is widened only for what is still missing, so that no caption is
// ever cut. A control that needs more height grows about its designed centre.
void PlaceCaptioned(QWidget* control, const QRect& designed);

inline constexpr int kMinCaptionStretch = 80;

}  // namespace kolvento
