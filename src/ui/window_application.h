#pragma once

#include <QApplication>
#include <memory>

namespace kolvento {

// The window program's application object, made without the program's
// arguments (it reads none, not even Qt's own -platform or -style).
//
// Where there is no display to open the window on (none named in the
// environment, or one that cannot be reached), it does not return: it prints
// one line saying so, naming the terminal front end, and ends the program with
// status 1, where Qt itself would abort. What Qt says while it connects is held
// back meanwhile and passed on once the connection stands.
std::unique_ptr<QApplication> MakeWindowApplication();

}  // namespace kolvento
